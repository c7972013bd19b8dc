#pragma once
// Headless fixture for the pet screens: a returning player in the hub (the local game server's
// default scenario, with pets and items a test adds), and the house, the summoning screen and
// the atlas opened over the hub as its buttons open them.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/testing/Legibility.h"
#include "hub_support.h"
#include "scenes/pets/PFData.h"
#include "scenes/pets/PSData.h"

namespace pethousetest {

// One pet record as the pet list sends it (the payload after the message type).
inline std::string petHex(int uid, int petId, int level, int star, long long exp, int elementRow, unsigned elementExp) {
    auto le = [](unsigned long long v, int bytes) {
        std::string s;
        char b[3];
        for (int i = 0; i < bytes; ++i) {
            std::snprintf(b, sizeof b, "%02x", static_cast<unsigned>((v >> (8 * i)) & 0xff));
            s += b;
        }
        return s;
    };
    return le(static_cast<unsigned>(uid), 4) + le(static_cast<unsigned>(petId), 4) + le(static_cast<unsigned>(level), 4) +
           le(static_cast<unsigned>(star), 2) + le(static_cast<unsigned long long>(exp), 8) +
           le(static_cast<unsigned>(elementRow), 4) + le(elementExp, 4);
}

struct ExtraPet {
    int uid, petId, level, star;
    long long exp;
    int elementRow;
    unsigned elementExp;
};

// The default scenario with more pets (off the seats) after its own three.
inline nlohmann::json withPets(nlohmann::json scenario, const std::vector<ExtraPet>& pets) {
    auto& list = scenario["replies"]["20120"];
    const int total = 3 + static_cast<int>(pets.size());
    char count[16];
    std::snprintf(count, sizeof count, "%02x%02x0100", total & 0xff, (total >> 8) & 0xff);
    list[0]["payload"] = count;
    for (const ExtraPet& p : pets)
        list.push_back({{"type", 20122}, {"payload", petHex(p.uid, p.petId, p.level, p.star, p.exp, p.elementRow, p.elementExp)}});
    return scenario;
}

class PetsTest : public hubtest::HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        PFData::Clean();
        PFData::ms_ChosenPetSerial = 0;
        PSData::Clean();
        PSData::ms_ChosenPetSerial = 0;
    }
    void TearDown() override {
        HubTest::TearDown();
        PFData::Clean();
        PSData::Clean();
    }
    // Adds a window over the hub as its buttons do, and lets it open.
    template <class T>
    T* open(PrimaryCity* hub, T* window) {
        if (!hub || !window) return nullptr;
        hub->addChild(window, PrimaryCity::kWindowZ);
        animate();
        return window;
    }
    // Frames until no reply is awaited.
    bool quiet() {
        return stepUntil([] { return !netDispatcher.isReplyAwaited(); }, 10);
    }
    static bool tapButton(engine::Node* root, int tag) {
        std::vector<StretchButton*> buttons;
        engine::test::findAllByType(root, buttons);
        for (StretchButton* b : buttons)
            if (b->getButtonTag() == tag && b->isRunning()) return engine::test::tap(b);
        return false;
    }
    std::vector<testing_support::GameServerProcess::Request> requestsOf(int type) const {
        std::vector<testing_support::GameServerProcess::Request> out;
        for (const auto& r : server_->requests())
            if (r.type == type) out.push_back(r);
        return out;
    }
};

}  // namespace pethousetest
