#include "tools/common/ProgressLine.h"

#include <unistd.h>

#include <cmath>

namespace roster::tools {

namespace {

// A terminal line follows the count closely; a log gets a line this often.
constexpr qint64 kTerminalEveryMs = 200;
constexpr qint64 kLogEveryMs = 10000;
// Before this, the rate says too little for an estimate.
constexpr qint64 kEstimateAfterMs = 1000;

} // namespace

ProgressLine::ProgressLine(QString step, FILE *to)
    : m_step(std::move(step))
    , m_to(to)
    , m_terminal(isatty(fileno(to)) == 1)
{
    m_timer.start();
}

ProgressLine::~ProgressLine()
{
    finish();
}

QString ProgressLine::remainingText(double seconds)
{
    if (seconds < 10)
        return QStringLiteral("不到 10 秒");
    if (seconds < 120)
        return QStringLiteral("约 %1 秒").arg(qlonglong(std::llround(seconds / 5) * 5));
    return QStringLiteral("约 %1 分钟").arg(qlonglong(std::llround(seconds / 60)));
}

void ProgressLine::update(std::size_t done, std::size_t total)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    if (m_finished || done < m_done)
        return;
    m_done = done;
    m_total = total;
    const qint64 now = m_timer.elapsed();
    if (m_shownAt >= 0 && now - m_shownAt < (m_terminal ? kTerminalEveryMs : kLogEveryMs))
        return;
    m_shownAt = now;
    QString text = QStringLiteral("%1 %2/%3，").arg(m_step).arg(done).arg(total);
    if (done == 0 || now < kEstimateAfterMs)
        text += QStringLiteral("正在估算所需时间");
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
    if (m_finished || m_shownAt < 0) {
        m_finished = true;
        return;
    }
    m_finished = true;
    show(QStringLiteral("%1 %2/%3，用时 %4 秒")
             .arg(m_step)
             .arg(m_done)
             .arg(m_total)
             .arg(qlonglong(std::llround(double(m_timer.elapsed()) / 1000))),
         true);
}

void ProgressLine::show(const QString &text, bool last)
{
    const QByteArray utf8 = text.toUtf8();
    if (m_terminal)
        // Back to the start of the line, the text, the rest of the old line cleared.
        std::fprintf(m_to, "\r%s\033[K%s", utf8.constData(), last ? "\n" : "");
    else
        std::fprintf(m_to, "%s\n", utf8.constData());
    std::fflush(m_to);
}

} // namespace roster::tools
