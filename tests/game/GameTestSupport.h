#pragma once
// Shared helpers of the game tests: a scripted host (controls, sounds, music) and a recorder of
// the game events the world sends.

#include "game/GameData.h"
#include "game/GameHost.h"
#include "game/Level.h"

#include <set>
#include <string>
#include <vector>

class FakeHost : public Vantor::IGameHost {
  public:
    std::set<int> held;
    std::set<int> pressed; // cleared after every ControlPressed answer for that control
    bool shift = false;
    std::vector<Vantor::GameSound> sounds;
    std::vector<std::string> music; // "play:<file>" or "stop"

    void PlaySound(Vantor::GameSound s) override { sounds.push_back(s); }
    void PlayMusic(const char* file) override { music.push_back(std::string("play:") + file); }
    void StopMusic() override { music.push_back("stop"); }
    bool ControlHeld(int c) override { return held.count(c) != 0; }
    bool ControlPressed(int c) override { return pressed.erase(c) != 0; }
    bool ShiftDown() override { return shift; }
};

// Installs a fake host and records game events while it exists.
class GameFixture {
  public:
    FakeHost host;
    std::vector<Vantor::tGameEvent> events;

    GameFixture() {
        GameData().host = &host;
        GameData().events.AddHandler(this, &GameFixture::OnEvent);
    }
    ~GameFixture() {
        GameData().events.RemoveHandler(this, &GameFixture::OnEvent);
        GameData().host = nullptr;
    }

    int Count(int type) const {
        int n = 0;
        for (const auto& e : events)
            n += e.type == type;
        return n;
    }
    int Score() const {
        int s = 0;
        for (const auto& e : events)
            if (e.type == Vantor::GE_SCORE) s += e.p1;
        return s;
    }

  private:
    static void OnEvent(void* user, const Vantor::tGameEvent* e) {
        static_cast<GameFixture*>(user)->events.push_back(*e);
    }
};

// Counts the units of a type in the world's active list.
inline int CountType(const CLevel& level, int type) {
    int n = 0;
    for (const CUnit* u : level.units)
        n += u->type == type && !u->remove;
    return n;
}

// The first active unit of a type, or null.
inline CUnit* FindType(const CLevel& level, int type) {
    for (CUnit* u : level.units)
        if (u->type == type && !u->remove) return u;
    return nullptr;
}

// A level owning its units for the length of a test.
struct TestLevel : CLevel {
    explicit TestLevel(int w = 40, int h = 13) { Create(w, h); }
    ~TestLevel() override { ClearUnits(); }
    template <class T> T* Add(T* u) {
        units.push_back(u);
        return u;
    }
};
