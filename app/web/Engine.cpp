// The web page's lookup engine: the runtime core compiled to WebAssembly over
// the sealed tables of the Linux build, driven from a Web Worker. The worker
// writes the two typed numbers as UTF-16 code units into a buffer from
// sq_typed, calls sq_lookup, reads the name and score, then sq_forget. The
// tables are filled once, as Form1's Load does.
#include "app/form/Texts.h"
#include "roster/core/RosterDigest.h"
#include "roster/core/ScoreLookup.h"
#include "roster/core/SecureBuffer.h"
#include "roster/core/Table.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

// The roster this engine carries: the build's own, or a test fixture's.
#ifndef SQ_ROSTER_NAMESPACE
#define SQ_ROSTER_NAMESPACE roster
#define SQ_ROSTER_FUNCTION builtInRoster
#endif

namespace SQ_ROSTER_NAMESPACE {
const roster::SealedRoster &SQ_ROSTER_FUNCTION();
}

namespace {

const roster::SealedRoster &sealed()
{
    return SQ_ROSTER_NAMESPACE::SQ_ROSTER_FUNCTION();
}

struct Engine
{
    const roster::FilledTables tables{sealed()};

    // The typed numbers, ID-card number first, in guarded memory.
    roster::SecureBuffer typed;
    std::size_t idUnits = 0;
    std::size_t ticketUnits = 0;

    // The last answer, in guarded memory too.
    roster::SecureText name;
    roster::SecureText shownScore;
};

Engine *g_engine = nullptr;

} // namespace

extern "C" {

// 1 when libsodium runs here; the tables are filled once.
EMSCRIPTEN_KEEPALIVE int sq_start()
{
    if (!roster::initCrypto())
        return 0;
    if (!g_engine)
        g_engine = new Engine;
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
    roster::LookupAnswer answer = roster::lookup(sealed(), e.tables.refs(), idCard, ticket);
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

// Digest of the sealed tables compiled in, in hex, to compare with the
// tables the proof ran on.
EMSCRIPTEN_KEEPALIVE const char *sq_tables_digest()
{
    static std::string hex;
    if (!roster::initCrypto())
        return "";
    hex = roster::rosterDigestHex(sealed());
    return hex.c_str();
}

} // extern "C"
