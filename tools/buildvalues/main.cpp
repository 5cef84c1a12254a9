// buildvalues: the build values' rules (roster/values) asked from CMake,
// which compiles this tool when it configures (cmake/BuildValues.cmake).
//   buildvalues defaults OUT.cmake
//       writes the defaults as set(SQ_DEFAULT_<NAME> ...) lines
//   buildvalues check OUT.cmake --project-version V --version V --title T
//       --phone P --opslimit N --memlimit-mib N --seed S --score-decimals N
//       --score-max N --confirmed-ids LIST
//       checks every value; when all pass, writes what the build uses as
//       set(SQ_VALUE_<NAME> ...) lines (and how a value was normalised, for
//       CMake to say), else prints each problem to standard error,
//       separated by a blank line, and writes nothing.
// Exit 0 when written, 1 when a value is wrong, 2 on bad usage.
#include "roster/values/BuildValues.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

using namespace roster::values;

namespace {

int usage()
{
    std::fputs("用法: buildvalues defaults OUT.cmake\n"
               "      buildvalues check OUT.cmake --project-version V --version V --title T "
               "--phone P --opslimit N --memlimit-mib N --seed S --score-decimals N "
               "--score-max N --confirmed-ids LIST\n",
               stderr);
    return 2;
}

// A CMake bracket argument that holds `text` whatever it contains.
std::string bracket(std::string_view text)
{
    std::string eq;
    while (text.find("]" + eq + "]") != std::string_view::npos)
        eq += '=';
    return "[" + eq + "[" + std::string(text) + "]" + eq + "]";
}

std::string joinList(const std::vector<std::string> &items)
{
    std::string out;
    for (const std::string &item : items)
        out += (out.empty() ? "" : ";") + item;
    return out;
}

class Script
{
public:
    void set(std::string_view name, std::string_view value)
    {
        m_text += "set(" + std::string(name) + " " + bracket(value) + ")\n";
    }
    bool writeTo(const char *path) const
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << m_text;
        return bool(out);
    }

private:
    std::string m_text = "# Written by buildvalues. Do not edit.\n";
};

int defaults(const char *out)
{
    Script s;
    s.set("SQ_DEFAULT_TITLE", kDefaultTitle);
    s.set("SQ_DEFAULT_PHONE", kDefaultPhone);
    s.set("SQ_DEFAULT_OPSLIMIT", std::to_string(kDefaultOpslimit));
    s.set("SQ_DEFAULT_MEMLIMIT_MIB", std::to_string(kDefaultMemlimitMib));
    s.set("SQ_DEFAULT_SCORE_DECIMALS", std::to_string(kDefaultScoreDecimals));
    s.set("SQ_DEFAULT_SCORE_MAX", std::to_string(kDefaultScoreMax));
    return s.writeTo(out) ? 0 : 1;
}

int check(const char *out, const std::map<std::string, std::string> &v)
{
    const auto get = [&v](const char *name) {
        return v.at(name);
    };
    std::vector<std::string> problems;
    const auto note = [&problems](const std::string &message) {
        if (!message.empty())
            problems.push_back(message);
    };

    note(versionProblem(get("--version"), get("--project-version")));
    note(titleProblem(get("--title")));
    const Checked<std::string> phone = checkPhone(get("--phone"));
    note(phone.message);
    note(checkStrength(get("--opslimit"), get("--memlimit-mib"), kVariables).message);
    note(seedProblem(get("--seed"), kVariables));
    note(checkScoreDecimals(get("--score-decimals"), kVariables).message);
    note(checkScoreMax(get("--score-max"), kVariables).message);
    const std::vector<std::string> ids = splitIdList(get("--confirmed-ids"));
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const std::string problem = confirmedIdProblem(ids[i]);
        if (!problem.empty())
            note("SCORE_QUERY_CONFIRMED_IDS 的第 " + std::to_string(i + 1) + " 个号码" + problem);
    }

    if (!problems.empty()) {
        for (std::size_t i = 0; i < problems.size(); ++i)
            std::fprintf(stderr, "%s%s\n", i ? "\n" : "", problems[i].c_str());
        return 1;
    }
    Script s;
    s.set("SQ_VALUE_PHONE", phone.value);
    s.set("SQ_VALUE_PHONE_NOTE", phone.note);
    s.set("SQ_VALUE_CONFIRMED_IDS", joinList(ids));
    return s.writeTo(out) ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return usage();
    const std::string_view command = argv[1];
    if (command == "defaults")
        return argc == 3 ? defaults(argv[2]) : usage();
    if (command != "check")
        return usage();
    std::map<std::string, std::string> values;
    for (const char *name :
         {"--project-version", "--version", "--title", "--phone", "--opslimit", "--memlimit-mib",
          "--seed", "--score-decimals", "--score-max", "--confirmed-ids"})
        values[name];
    for (int i = 3; i < argc; i += 2) {
        if (i + 1 >= argc || !values.contains(argv[i]))
            return usage();
        values[argv[i]] = argv[i + 1];
    }
    return check(argv[2], values);
}
