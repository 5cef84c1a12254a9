// One fixture roster of the tests (score_query_add_fixture): the payload
// file rostergen made from a small CSV at build time, read once. Tests may
// read files; the shipped programs find their payload in their own image.
#include "roster/core/PairKey.h"
#include "tests/support/PayloadFile.h"

#include <cstdio>
#include <cstdlib>

namespace SQ_FIXTURE_NAMESPACE {

const roster::SealedRoster &SQ_FIXTURE_FUNCTION()
{
    // The roster points into the file's bytes, which live as long as the test.
    static const std::unique_ptr<const testsupport::PayloadFile> file = [] {
        if (!roster::initCrypto())
            std::abort();
        auto f = testsupport::readPayloadFile(QStringLiteral(SQ_FIXTURE_PAYLOAD));
        if (f->status != roster::PayloadStatus::Ok) {
            std::fprintf(stderr, "%s: not a payload this build reads\n", SQ_FIXTURE_PAYLOAD);
            std::abort();
        }
        return f;
    }();
    return file->payload.roster;
}

} // namespace SQ_FIXTURE_NAMESPACE
