// One fixture roster of the tests (cmake/FixtureRoster.cmake): the payload
// file rostergen made from a small CSV at build time, read once. Tests may
// read files; the shipped programs find their payload in their own image.
#include "roster/core/PairKey.h"
#include "roster/core/Payload.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

const roster::Payload &fixture()
{
    // The roster points into these bytes, which live as long as the test.
    static const std::vector<unsigned char> bytes = [] {
        std::ifstream in(SQ_FIXTURE_PAYLOAD, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
    }();
    static const roster::Payload payload = [] {
        roster::Payload p;
        if (!roster::initCrypto() || roster::readPayload(bytes, p) != roster::PayloadStatus::Ok) {
            std::fprintf(stderr, "%s: not a payload this build can read\n", SQ_FIXTURE_PAYLOAD);
            std::abort();
        }
        return p;
    }();
    return payload;
}

} // namespace

namespace SQ_FIXTURE_NAMESPACE {

const roster::SealedRoster &SQ_FIXTURE_FUNCTION()
{
    return fixture().roster;
}

} // namespace SQ_FIXTURE_NAMESPACE
