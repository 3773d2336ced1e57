#pragma once
// A rectangular grid of cells with a default value for everything outside it. The world's tile map
// derives from it; the editor and the units read and write single cells through GetTile/SetTile.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace Nuvo::Gamebase {

template <typename T> class TileLayer2D {
  public:
    T defaultValue{};
    mutable T outsideValue{}; // what out-of-range reads return by reference
    int width = 0;
    int height = 0;
    bool wrapX = false;
    bool wrapY = false;
    bool clampTop = false;
    bool clampLeft = false;
    bool clampRight = false;
    bool clampBottom = false;
    std::vector<T> data;

    TileLayer2D() = default;
    TileLayer2D(const TileLayer2D&) = default;
    TileLayer2D& operator=(const TileLayer2D&) = default;
    virtual ~TileLayer2D() = default;

    // Replaces the cells by a new width x height grid filled with the default value. A size that is
    // not positive gives a map without cells (a zero size keeps the other one, a negative is 0).
    virtual void Create(int w, int h) {
        data.clear();
        if (w <= 0 || h <= 0) {
            width = std::max(w, 0);
            height = std::max(h, 0);
            return;
        }
        width = w;
        height = h;
        data.assign(static_cast<size_t>(w) * static_cast<size_t>(h), defaultValue);
        Fill(defaultValue);
    }

    virtual void Fill(const T& value) { std::fill(data.begin(), data.end(), value); }

    virtual void SetTile(int x, int y, const T& value) {
        if (!Adjust(x, y)) return;
        data[Index(x, y)] = value;
    }

    virtual const T& GetTile(int x, int y) const {
        if (!Adjust(x, y)) {
            outsideValue = defaultValue;
            return outsideValue;
        }
        return data[Index(x, y)];
    }

    virtual T& GetTile(int x, int y) {
        if (!Adjust(x, y)) {
            outsideValue = defaultValue;
            return outsideValue;
        }
        return data[Index(x, y)];
    }

    // Keeps the overlapping part of the old cells; new cells get the default value.
    virtual void Resize(int w, int h) {
        if (w <= 0 || h <= 0 || (w == width && h == height)) return;
        std::vector<T> cells(static_cast<size_t>(w) * static_cast<size_t>(h), defaultValue);
        int cw = std::min(w, width);
        int ch = std::min(h, height);
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x)
                cells[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(w)] =
                    data[Index(x, y)];
        data.swap(cells);
        width = w;
        height = h;
    }

    virtual void SetDefault(const T& value) {
        defaultValue = value;
        outsideValue = value;
    }

  protected:
    size_t Index(int x, int y) const {
        return static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(width);
    }

    // Applies clamping and wrapping; false when the cell lies outside the map (or there are none).
    bool Adjust(int& x, int& y) const {
        if (data.empty() || width <= 0 || height <= 0) return false;
        if (clampLeft && x < 0) x = 0;
        if (clampRight && x >= width) x = width - 1;
        if (clampTop && y < 0) y = 0;
        if (clampBottom && y >= height) y = height - 1;
        if (wrapX) x = ((x % width) + width) % width;
        if (wrapY) y = ((y % height) + height) % height;
        return x >= 0 && y >= 0 && x < width && y < height;
    }
};

} // namespace Nuvo::Gamebase
