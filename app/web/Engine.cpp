// The web page's lookup engine: the runtime core compiled to WebAssembly
// once, for every roster, driven from a Web Worker. The worker copies the
// payload the page carries into room from sq_payload_room and calls
// sq_start, which checks it and fills the tables, as Form1's Load does, with
// entries that point into those bytes. Then for each lookup it writes the two
// typed numbers as UTF-16 code units into a buffer from sq_typed, calls
// sq_lookup, reads the name and score, then sq_forget.
#include "app/form/Texts.h"
#include "roster/core/PairKey.h"
#include "roster/core/Payload.h"
#include "roster/core/ScoreLookup.h"
#include "roster/core/SecureBuffer.h"
#include "roster/core/Table.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <utility>

namespace {

struct Engine
{
    explicit Engine(roster::Payload &&p)
        : payload(std::move(p))
    {}

    // Its roster's entries point into g_payloadBytes, which stays put.
    const roster::Payload payload;
    const roster::FilledTables tables{payload.roster};

    // The typed numbers, ID-card number first, in guarded memory.
    roster::SecureBuffer typed;
    std::size_t idUnits = 0;
    std::size_t ticketUnits = 0;

    // The last answer, in guarded memory too.
    roster::SecureText name;
    roster::SecureText shownScore;
};

// The payload's bytes as the page carries them: public, sealed data.
unsigned char *g_payloadBytes = nullptr;
std::size_t g_payloadSize = 0;
Engine *g_engine = nullptr;

} // namespace

extern "C" {

// Room for the payload, `bytes` long, for the worker to copy it into before
// sq_start; null when the memory cannot be had. Once only.
EMSCRIPTEN_KEEPALIVE unsigned char *sq_payload_room(int bytes)
{
    if (g_payloadBytes || bytes < 0)
        return nullptr;
    // Never empty, so that a page without its payload still gets an answer.
    g_payloadBytes = static_cast<unsigned char *>(std::malloc(std::max<std::size_t>(bytes, 1)));
    g_payloadSize = g_payloadBytes ? std::size_t(bytes) : 0;
    return g_payloadBytes;
}

// 1 when the payload is whole and the tables are filled from it; 2 when the
// payload is missing or damaged (the page has lost part of itself); 0 when
// libsodium cannot run here.
EMSCRIPTEN_KEEPALIVE int sq_start()
{
    if (!roster::initCrypto())
        return 0;
    if (g_engine)
        return 1;
    roster::Payload payload;
    if (roster::readPayload({g_payloadBytes, g_payloadSize}, payload) != roster::PayloadStatus::Ok)
        return 2;
    g_engine = new Engine(std::move(payload));
    return 1;
}

// Room for both numbers as UTF-16 code units, ID-card number first; null
// when the memory cannot be had. Replaces numbers typed before and not looked up.
EMSCRIPTEN_KEEPALIVE char16_t *sq_typed(int idUnits, int ticketUnits)
{
    if (!g_engine || idUnits < 0 || ticketUnits < 0)
        return nullptr;
    const std::size_t units = std::size_t(idUnits) + std::size_t(ticketUnits);
    // sodium_malloc puts the buffer against the end of its page, so an odd
    // size would give a misaligned one: never less than one code unit.
    g_engine->typed = roster::SecureBuffer(2 * std::max<std::size_t>(units, 1));
    if (g_engine->typed.isNull())
        return nullptr;
    g_engine->idUnits = std::size_t(idUnits);
    g_engine->ticketUnits = std::size_t(ticketUnits);
    return reinterpret_cast<char16_t *>(g_engine->typed.data());
}

// 0 found, 1 not found, 2 the key derivation could not get its memory.
EMSCRIPTEN_KEEPALIVE int sq_lookup()
{
    if (!g_engine || g_engine->typed.isNull())
        return 2;
    Engine &e = *g_engine;
    const auto *units = reinterpret_cast<const char16_t *>(e.typed.data());
    const std::u16string_view idCard(units, e.idUnits);
    const std::u16string_view ticket(units + e.idUnits, e.ticketUnits);
    roster::LookupAnswer answer = roster::lookup(e.payload.roster, e.tables.refs(), idCard, ticket);
    // The typed numbers served the key derivation only; freeing wipes them.
    e.typed = roster::SecureBuffer();
    e.idUnits = e.ticketUnits = 0;

    // Freeing wipes the last answer too.
    e.name = std::move(answer.name);
    e.shownScore = roster::SecureText(form::texts::shownScore(answer.score.view()));
    switch (answer.status) {
    case roster::LookupStatus::Found:
        return 0;
    case roster::LookupStatus::NotFound:
        return 1;
    case roster::LookupStatus::Failed:
        break;
    }
    return 2;
}

// The last answer's name (0) or score as shown (1), and its length in code units.
EMSCRIPTEN_KEEPALIVE const char16_t *sq_answer(int which)
{
    if (!g_engine)
        return nullptr;
    return (which == 0 ? g_engine->name : g_engine->shownScore).view().data();
}

EMSCRIPTEN_KEEPALIVE int sq_answer_units(int which)
{
    if (!g_engine)
        return 0;
    return int(which == 0 ? g_engine->name.size() : g_engine->shownScore.size());
}

// Wipes the last answer once the worker has read it.
EMSCRIPTEN_KEEPALIVE void sq_forget()
{
    if (!g_engine)
        return;
    g_engine->name = roster::SecureText();
    g_engine->shownScore = roster::SecureText();
}

} // extern "C"
