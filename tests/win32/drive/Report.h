// One line per check on standard output, UTF-8, and a closing count line
// that CTest's log and a reader can both take in at a glance.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace driver {

class Report
{
public:
    // Prints "ok - WHAT" or "FAIL - WHAT: DETAIL"; returns ok.
    bool check(bool ok, std::string_view what, std::string_view detail = {})
    {
        if (ok) {
            ++m_passed;
            std::printf("ok - %s%s\n", m_prefix.c_str(), std::string(what).c_str());
        } else {
            ++m_failed;
            std::printf("FAIL - %s%s%s%s\n", m_prefix.c_str(), std::string(what).c_str(),
                        detail.empty() ? "" : ": ", std::string(detail).c_str());
        }
        std::fflush(stdout);
        return ok;
    }

    void skip(std::string_view what, std::string_view why)
    {
        ++m_skipped;
        std::printf("skip - %s%s: %s\n", m_prefix.c_str(), std::string(what).c_str(),
                    std::string(why).c_str());
        std::fflush(stdout);
    }

    // A figure or a remark; never counted.
    void note(std::string_view text)
    {
        std::printf("# %s%s\n", m_prefix.c_str(), std::string(text).c_str());
        std::fflush(stdout);
    }

    // Every line until the next call names the part of the run it belongs to.
    void setPrefix(std::string prefix) { m_prefix = std::move(prefix); }

    int failed() const { return m_failed; }

    // The closing line; the exit status of the run.
    int finish() const
    {
        std::printf("%d passed, %d failed, %d skipped\n", m_passed, m_failed, m_skipped);
        std::fflush(stdout);
        return m_failed == 0 ? 0 : 1;
    }

private:
    std::string m_prefix;
    int m_passed = 0;
    int m_failed = 0;
    int m_skipped = 0;
};

} // namespace driver
