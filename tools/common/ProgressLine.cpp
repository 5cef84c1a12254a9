/*
 * Shows a running count with an estimate of the time left, throttled by how long ago the last line
 * went out. Calls reach update directly or through callback, and finish prints the closing line;
 * both hold m_lock while they touch the counts and call show, which takes no lock itself. Once
 * m_finished is set, nothing more is printed.
 */
#include "tools/common/ProgressLine.h"

#include "roster/intake/Format.h"

#include <cmath>

namespace roster::tools {

namespace {

// A terminal line follows the count closely; a log gets a line this often.
constexpr std::int64_t kTerminalEveryMs = 200;
constexpr std::int64_t kLogEveryMs = 10000;
// Before this, the rate says too little for an estimate.
constexpr std::int64_t kEstimateAfterMs = 1000;

} // namespace

ProgressLine::ProgressLine(std::string step, Stream to)
    : m_step(std::move(step))
    , m_to(to)
    , m_terminal(isTerminal(to))
    , m_start(std::chrono::steady_clock::now())
{}

ProgressLine::~ProgressLine()
{
    finish();
}

std::int64_t ProgressLine::elapsedMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 m_start)
        .count();
}

std::string ProgressLine::remainingText(double seconds)
{
    if (seconds < 10)
        return "不到 10 秒";
    // Rounded to 5 seconds, then to minutes: 42 gives 40, and 150 is 2.5 minutes, which llround
    // takes to 3.
    if (seconds < 120)
        return fill("约 %1 秒", {std::to_string(std::llround(seconds / 5) * 5)});
    return fill("约 %1 分钟", {std::to_string(std::llround(seconds / 60))});
}

void ProgressLine::update(std::size_t done, std::size_t total)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    // Workers may report out of order; a count lower than the last is dropped so that the line
    // never runs backwards.
    if (m_finished || done < m_done)
        return;
    m_done = done;
    m_total = total;
    const std::int64_t now = elapsedMs();
    if (m_shownAt >= 0 && now - m_shownAt < (m_terminal ? kTerminalEveryMs : kLogEveryMs))
        return;
    m_shownAt = now;
    std::string text = fill("%1 %2/%3，", {m_step, std::to_string(done), std::to_string(total)});
    // The average rate so far is carried forward: 640 of 1277 after 40 s leaves 40 * 637 / 640,
    // about 39.8 s, shown as 40. A count of 0 would divide by zero.
    if (done == 0 || now < kEstimateAfterMs)
        text += "正在估算所需时间";
    else
        text += remainingText(double(now) / 1000 * double(total - done) / double(done));
    show(text, false);
}

Progress ProgressLine::callback()
{
    return [this](std::size_t done, std::size_t total) {
        update(done, total);
    };
}

void ProgressLine::finish()
{
    const std::lock_guard<std::mutex> guard(m_lock);
    // A step that never showed a line gets no closing one either.
    if (m_finished || m_shownAt < 0) {
        m_finished = true;
        return;
    }
    m_finished = true;
    show(fill("%1 %2/%3，用时 %4 秒", {m_step, std::to_string(m_done), std::to_string(m_total),
                                       std::to_string(std::llround(double(elapsedMs()) / 1000))}),
         true);
}

void ProgressLine::show(const std::string &text, bool last)
{
    if (m_terminal)
        // Back to the start of the line, the text, the rest of the old line cleared.
        write(m_to, "\r" + text + "\033[K" + (last ? "\n" : ""));
    else
        write(m_to, text + "\n");
}

} // namespace roster::tools
