#pragma once
// The part of an input device that every backend shares: the data format (each entry names an
// object by its data offset and places the object's value there), acquisition, and filling a
// state buffer from the object values a backend reads. Keys and buttons take one byte (0x80 when
// down), axes and hats four bytes, little-endian.

#include "platform/InputDevices.h"

#include <cstring>

namespace platform {

class BasicInputDevice : public InputDevice {
  public:
    const std::vector<InputObject>& Objects() const override { return objects_; }

    // Relative axes report 0..0: their readings are running totals of movement.
    int32_t GetRange(size_t object, int32_t& rangeMin, int32_t& rangeMax) override {
        if (object >= objects_.size()) return DIERR_OBJECTNOTFOUND;
        if (!(objects_[object].type & (DIDFT_ABSAXIS | DIDFT_RELAXIS))) return DIERR_UNSUPPORTED;
        rangeMin = ranges_[object].first;
        rangeMax = ranges_[object].second;
        return DI_OK;
    }

    int32_t SetDataFormat(const std::vector<DataFormatEntry>& entries, uint32_t dataSize) override {
        if (acquired_) return DIERR_GENERIC; // DirectInput refuses while acquired
        std::vector<Slot> slots;
        for (const DataFormatEntry& e : entries) {
            size_t index = FindObject(e.offset);
            if (index == npos) return DIERR_INVALIDPARAM;
            const uint32_t width = ValueWidth(objects_[index].type);
            if (uint64_t(e.offset) + width > dataSize) return DIERR_INVALIDPARAM;
            slots.push_back({index, e.offset, width});
        }
        slots_ = std::move(slots);
        dataSize_ = dataSize;
        cachedVersion_ = 0;
        hasFormat_ = true;
        return DI_OK;
    }

    int32_t SetCooperativeLevel(WindowHandle, bool, bool) override { return DI_OK; }

    int32_t Acquire() override {
        if (!hasFormat_) return DIERR_INVALIDPARAM;
        if (!Attached()) return DIERR_INPUTLOST;
        acquired_ = true;
        return DI_OK;
    }
    int32_t Unacquire() override {
        if (!acquired_) return DI_NOEFFECT;
        acquired_ = false;
        return DI_OK;
    }
    int32_t Poll() override {
        if (!acquired_) return DIERR_NOTACQUIRED;
        if (!Attached()) {
            acquired_ = false;
            return DIERR_INPUTLOST;
        }
        Refresh();
        return DI_OK;
    }
    int32_t GetDeviceState(void* buffer, uint32_t size) override {
        if (!acquired_) return DIERR_NOTACQUIRED;
        if (buffer == nullptr || size != dataSize_) return DIERR_INVALIDPARAM;
        auto* bytes = static_cast<uint8_t*>(buffer);
        // Nothing read changed since the last call: the same bytes again, without reading.
        const uint64_t version = StateVersion();
        if (version != 0 && version == cachedVersion_ && cached_.size() == size) {
            std::memcpy(bytes, cached_.data(), size);
            return DI_OK;
        }
        std::memset(bytes, 0, size);
        for (const Slot& s : slots_) {
            const uint32_t v = ReadObject(s.object);
            if (s.width == 1) {
                bytes[s.offset] = static_cast<uint8_t>(v);
            } else {
                for (uint32_t i = 0; i < 4; ++i)
                    bytes[s.offset + i] = static_cast<uint8_t>(v >> (8 * i));
            }
        }
        cachedVersion_ = version;
        if (version != 0) cached_.assign(bytes, bytes + size);
        return DI_OK;
    }

    int32_t SetAutoCenter(bool) override { return DIERR_UNSUPPORTED; }
    int32_t CreateConstantForce(const std::vector<uint32_t>&, const int32_t*, int32_t,
                                std::unique_ptr<ForceEffect>&) override {
        return DIERR_UNSUPPORTED;
    }

    bool IsAcquired() const { return acquired_; }

  protected:
    static constexpr size_t npos = size_t(-1);

    void AddObject(const InputObject& object, int32_t rangeMin = 0, int32_t rangeMax = 0) {
        objects_.push_back(object);
        ranges_.push_back({rangeMin, rangeMax});
    }
    // A keyboard's objects: one push button per key, its data offset the key's scan code.
    void AddKeyboardKeys() {
        for (const KeyboardKey& k : KeyboardKeys()) {
            InputObject o;
            o.name = k.name;
            o.type = DIDFT_PSHBUTTON;
            o.dataOffset = k.scanCode;
            AddObject(o);
        }
    }
    // A mouse's objects, the same on every backend: relative X, Y and wheel at offsets 0, 4 and 8,
    // three buttons at 12 to 14.
    void AddMouseObjects() {
        AddObject({"X-axis", DIDFT_RELAXIS, 0, AxisKind::X, false});
        AddObject({"Y-axis", DIDFT_RELAXIS, 4, AxisKind::Y, false});
        AddObject({"Wheel", DIDFT_RELAXIS, 8, AxisKind::Z, false});
        AddObject({"Button 0", DIDFT_PSHBUTTON, 12, AxisKind::None, false});
        AddObject({"Button 1", DIDFT_PSHBUTTON, 13, AxisKind::None, false});
        AddObject({"Button 2", DIDFT_PSHBUTTON, 14, AxisKind::None, false});
    }
    size_t FindObject(uint32_t dataOffset) const {
        for (size_t i = 0; i < objects_.size(); ++i)
            if (objects_[i].dataOffset == dataOffset) return i;
        return npos;
    }
    static uint32_t ValueWidth(uint32_t type) { return (type & (DIDFT_PSHBUTTON | DIDFT_TGLBUTTON)) ? 1 : 4; }

    // The backend's reading of one object (keys and buttons: 0x80 when down).
    virtual uint32_t ReadObject(size_t object) = 0;
    // Takes a fresh reading of the device, if it needs one (called by Poll).
    virtual void Refresh() {}
    virtual bool Attached() const { return true; }

  private:
    struct Slot {
        size_t object;
        uint32_t offset;
        uint32_t width;
    };
    std::vector<InputObject> objects_;
    std::vector<std::pair<int32_t, int32_t>> ranges_;
    std::vector<Slot> slots_;
    uint32_t dataSize_ = 0;
    std::vector<uint8_t> cached_;
    uint64_t cachedVersion_ = 0;
    bool hasFormat_ = false;
    bool acquired_ = false;
};

} // namespace platform
