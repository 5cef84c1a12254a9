// How far a long step of the roster tools has got ("封装 640/1277，约 40 秒"):
// on a terminal one line rewritten in place a few times a second; otherwise
// (a log, a build's captured output) a plain line now and then, so that a log
// shows the step is alive without filling up. The workers of the sealing and
// the proof call it, so it takes its own lock.
#pragma once

#include "roster/intake/Workers.h"
#include "tools/common/Platform.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

namespace roster::tools {

class ProgressLine
{
public:
    // `step` names what is counted, e.g. "封装".
    explicit ProgressLine(std::string step, Stream to = Stream::Out);
    ProgressLine(const ProgressLine &) = delete;
    ProgressLine &operator=(const ProgressLine &) = delete;
    ~ProgressLine();

    void update(std::size_t done, std::size_t total);
    // For the sealer and the proof; valid while this object lives.
    Progress callback();
    // The closing line with the time taken, once; the destructor calls it.
    void finish();

    // "约 40 秒", "约 3 分钟": what is left, rounded as a person says it.
    static std::string remainingText(double seconds);

private:
    void show(const std::string &text, bool last);
    std::int64_t elapsedMs() const;

    std::string m_step;
    Stream m_to;
    bool m_terminal;
    std::mutex m_lock;
    std::chrono::steady_clock::time_point m_start;
    std::int64_t m_shownAt = -1; // ms since the start; -1 before the first line
    std::size_t m_done = 0;
    std::size_t m_total = 0;
    bool m_finished = false;
};

} // namespace roster::tools
