#include "roster/intake/SampleRoster.h"

#include "roster/intake/IdCard.h"
#include "roster/intake/Utf.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <string_view>
#include <unordered_set>

namespace roster {

namespace {

// The sample's shape: how many score lists, how many of them end in
// zeros, and the counts the tests rely on.
constexpr int kListCount = 43;
constexpr int kPositiveEndingLists = 8;
constexpr int kZeroScores = 231;
constexpr int kMinListSize = 5;
constexpr int kMaxListSize = 80;
constexpr int kXCheckCount = 105;
constexpr int kTwoCharNames = 283;
constexpr int kThreeCharNames = 990;
constexpr int kFourCharNames = 4;
constexpr int kRepeatedNames = 22;
constexpr int kSeatsPerRoom = 30;

static_assert(kTwoCharNames + kThreeCharNames + kFourCharNames == kSampleRecordCount);
static_assert(kListCount * kMinListSize <= kSampleRecordCount);
static_assert(kListCount * kMaxListSize >= kSampleRecordCount);

// Counties of 安庆市, 安徽省 (GB/T 2260).
constexpr std::array<std::u16string_view, 9> kAreaCodes = {
    u"340802", // 迎江区
    u"340803", // 大观区
    u"340811", // 宜秀区
    u"340822", // 怀宁县
    u"340825", // 太湖县
    u"340826", // 宿松县
    u"340827", // 望江县
    u"340828", // 岳西县
    u"340881", // 桐城市
};

constexpr std::u16string_view kTicketPrefix = u"240301";

// Birth years that make any date an age of 20 to 45 during 2024.
constexpr int kFirstBirthYear = 1980;
constexpr int kLastBirthYear = 2003;

constexpr std::u16string_view kSurnames =
    u"王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘蒋蔡余杜叶程苏魏"
    u"吕丁任沈姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛段雷侯龙史陶黎贺顾毛郝龚邵万钱"
    u"严武戴莫孔向汤储查檀桂葛";

constexpr std::array<std::u16string_view, 6> kCompoundSurnames = {u"欧阳", u"司马", u"诸葛",
                                                                  u"上官", u"东方", u"皇甫"};

constexpr std::u16string_view kGivenChars =
    u"伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂英华玉萍红建文辉力兰云飞鹏宇浩然子轩欣怡佳琪梓"
    u"涵雨萱思彤晨博俊豪嘉志海燕春梅晓东丹凤玲琳雪婷慧颖倩洁琦瑶岚亮成林峰斌波宁凯帅旭阳瑞昊天"
    u"睿泽宏伦彬坤鑫荣翔健康永安国庆振兴德义礼信仁和顺祥福寿蕾蓉薇婉妍媛娇媚晴璐楠悦琴诗梦菲";

// xoshiro256** seeded through splitmix64: small, fast, and the same numbers
// on every platform, which std's distributions do not promise.
class Rng
{
public:
    explicit Rng(std::uint64_t seed)
    {
        for (std::uint64_t &word : m_state)
            word = splitMix(seed);
    }

    std::uint64_t next()
    {
        const std::uint64_t result = rotl(m_state[1] * 5, 7) * 9;
        const std::uint64_t t = m_state[1] << 17;
        m_state[2] ^= m_state[0];
        m_state[3] ^= m_state[1];
        m_state[1] ^= m_state[2];
        m_state[0] ^= m_state[3];
        m_state[2] ^= t;
        m_state[3] = rotl(m_state[3], 45);
        return result;
    }

    // Uniform in [0, bound) by rejection, so no value is favoured.
    int below(int bound)
    {
        const std::uint64_t n = std::uint64_t(bound);
        const std::uint64_t threshold = (0 - n) % n;
        std::uint64_t r = next();
        while (r < threshold)
            r = next();
        return int(r % n);
    }

    int between(int low, int high) { return low + below(high - low + 1); }

    template <typename T> void shuffle(std::vector<T> &items)
    {
        for (std::ptrdiff_t i = std::ptrdiff_t(items.size()) - 1; i > 0; --i)
            std::swap(items[size_t(i)], items[size_t(below(int(i) + 1))]);
    }

private:
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    static std::uint64_t splitMix(std::uint64_t &x)
    {
        std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

    std::array<std::uint64_t, 4> m_state = {};
};

// ASCII digits of `n`, at least `width` of them.
std::u16string digits(int n, int width = 1)
{
    const std::string text = std::to_string(n);
    std::u16string out(text.size() < std::size_t(width) ? std::size_t(width) - text.size() : 0,
                       u'0');
    out.append(text.begin(), text.end());
    return out;
}

// Scores are held in hundredths so ordering never depends on floating point.
std::u16string scoreText(int hundredths)
{
    const int whole = hundredths / 100;
    const int fraction = hundredths % 100;
    if (fraction == 0)
        return digits(whole);
    if (fraction % 10 == 0)
        return digits(whole) + u'.' + digits(fraction / 10);
    return digits(whole) + u'.' + digits(fraction, 2);
}

// A bell-shaped positive score around the list's centre, in one of the three
// forms an export shows: whole, one decimal or two decimals (no trailing 0).
int drawScore(Rng &rng, int centre, int spread)
{
    int v = centre - 3 * spread / 2;
    for (int i = 0; i < 3; ++i)
        v += rng.below(spread + 1);
    v = std::clamp(v, 1500, 9800);
    const int form = rng.below(10);
    if (form < 5)
        return (v + 50) / 100 * 100;
    if (form < 8) {
        v = v / 10 * 10;
        return v % 100 == 0 ? v + 10 : v;
    }
    return v % 10 == 0 ? v + rng.between(1, 9) : v;
}

std::vector<int> drawListSizes(Rng &rng)
{
    std::vector<int> sizes(kListCount);
    for (int &size : sizes)
        size = kMinListSize + rng.below(50);
    int total = std::accumulate(sizes.begin(), sizes.end(), 0);
    while (total != kSampleRecordCount) {
        int &size = sizes[size_t(rng.below(kListCount))];
        if (total < kSampleRecordCount && size < kMaxListSize) {
            ++size;
            ++total;
        } else if (total > kSampleRecordCount && size > kMinListSize) {
            --size;
            --total;
        }
    }
    return sizes;
}

// Zeros per list: one at least on every zero-ending list, the rest spread in
// proportion to list size, always leaving one positive score per list.
std::vector<int> drawZeroCounts(Rng &rng, const std::vector<int> &sizes)
{
    std::vector<int> order(kListCount);
    std::iota(order.begin(), order.end(), 0);
    rng.shuffle(order);
    std::vector<int> zeros(kListCount, 1);
    for (int i = 0; i < kPositiveEndingLists; ++i)
        zeros[size_t(order[size_t(i)])] = 0;

    std::vector<int> owner; // list of each record slot on zero-ending lists
    for (int i = 0; i < kListCount; ++i) {
        if (zeros[size_t(i)] == 1)
            owner.insert(owner.end(), size_t(sizes[size_t(i)]), i);
    }
    int remaining = kZeroScores - (kListCount - kPositiveEndingLists);
    while (remaining > 0) {
        const int list = owner[size_t(rng.below(int(owner.size())))];
        if (zeros[size_t(list)] < sizes[size_t(list)] - 1) {
            ++zeros[size_t(list)];
            --remaining;
        }
    }
    return zeros;
}

// Positive scores of each list, best first. Built from the last list back so
// a list that ends above zero can be kept below the next list's top score;
// otherwise the two lists would read as one.
std::vector<std::vector<int>> drawPositiveScores(Rng &rng, const std::vector<int> &sizes,
                                                 const std::vector<int> &zeros)
{
    std::vector<std::vector<int>> lists(kListCount);
    for (int i = kListCount - 1; i >= 0; --i) {
        std::vector<int> &scores = lists[size_t(i)];
        const int centre = rng.between(5000, 7500);
        const int spread = rng.between(600, 1600);
        for (int k = 0; k < sizes[size_t(i)] - zeros[size_t(i)]; ++k)
            scores.push_back(drawScore(rng, centre, spread));
        std::sort(scores.begin(), scores.end(), std::greater<>());
        if (zeros[size_t(i)] == 0 && i + 1 < kListCount) {
            const int nextTop = lists[size_t(i) + 1].front();
            if (scores.back() >= nextTop)
                scores.back() = 100 * rng.between(10, (nextTop - 1) / 100);
        }
    }

    // Ties among positive scores must exist for the tie order to be tested.
    const auto hasTie = [](const std::vector<int> &s) {
        return std::adjacent_find(s.begin(), s.end()) != s.end();
    };
    if (std::none_of(lists.begin(), lists.end(), hasTie)) {
        // Copying the top onto the second keeps the list's first and last scores.
        const auto roomy = std::find_if(lists.begin(), lists.end(),
                                        [](const std::vector<int> &s) { return s.size() >= 3; });
        (*roomy)[1] = (*roomy)[0];
    }
    return lists;
}

std::vector<std::u16string> drawIdCards(Rng &rng)
{
    std::vector<char> endsInX(kSampleRecordCount, false);
    std::fill_n(endsInX.begin(), kXCheckCount, true);
    rng.shuffle(endsInX);

    std::unordered_set<std::u16string> seen;
    std::vector<std::u16string> ids;
    ids.reserve(kSampleRecordCount);
    for (const char wantX : endsInX) {
        for (;;) {
            const std::u16string_view area = kAreaCodes[size_t(rng.below(int(kAreaCodes.size())))];
            const int year = rng.between(kFirstBirthYear, kLastBirthYear);
            const int month = rng.between(1, 12);
            const int day = rng.between(1, 31);
            if (!idcard::isValidDate(year, month, day))
                continue;
            std::u16string first17 = std::u16string(area) + digits(year, 4) + digits(month, 2) +
                                     digits(day, 2) + digits(rng.between(1, 999), 3);
            char16_t check = idcard::checkCharacter(first17);
            if ((check == u'X') != bool(wantX))
                continue;
            // The intake refuses an ID ending in 000 unless the office
            // confirms it, and the sample builds without confirmations.
            // Sequence x01 instead of x00 turns check 0 into 9, so no other
            // draw changes.
            if (check == u'0' && first17.ends_with(u"00")) {
                first17[16] = u'1';
                check = idcard::checkCharacter(first17);
            }
            std::u16string id = first17 + check;
            if (!seen.insert(id).second)
                continue;
            ids.push_back(std::move(id));
            break;
        }
    }
    return ids;
}

std::u16string drawName(Rng &rng, int length)
{
    const auto given = [&rng] {
        return kGivenChars[size_t(rng.below(int(kGivenChars.size())))];
    };
    if (length == 4) {
        // Drawn in this order, the last character first, as the committed
        // sample was: written as one sum, the order was the compiler's, and
        // a Clang build drew another sample.
        const char16_t last = given();
        const char16_t second = given();
        const std::u16string_view surname =
            kCompoundSurnames[size_t(rng.below(int(kCompoundSurnames.size())))];
        return std::u16string(surname) + second + last;
    }
    std::u16string name(1, kSurnames[size_t(rng.below(int(kSurnames.size())))]);
    for (int i = 1; i < length; ++i)
        name += given();
    return name;
}

// Every name unique except kRepeatedNames, each on two or three records.
std::vector<std::u16string> drawNames(Rng &rng)
{
    std::unordered_set<std::u16string> used;
    const auto freshName = [&](int length) {
        std::u16string name = drawName(rng, length);
        while (used.contains(name))
            name = drawName(rng, length);
        used.insert(name);
        return name;
    };

    std::vector<std::u16string> names;
    names.reserve(kSampleRecordCount);
    std::array<int, 5> left = {0, 0, kTwoCharNames, kThreeCharNames, kFourCharNames};
    const int thrice = rng.between(2, 5);
    for (int g = 0; g < kRepeatedNames; ++g) {
        const int copies = g < thrice ? 3 : 2;
        const int length = rng.below(100) < 22 ? 2 : 3;
        const std::u16string name = freshName(length);
        names.insert(names.end(), size_t(copies), name);
        left[size_t(length)] -= copies;
    }
    for (int length = 2; length <= 4; ++length) {
        for (int i = 0; i < left[size_t(length)]; ++i)
            names.push_back(freshName(length));
    }
    rng.shuffle(names);
    return names;
}

std::vector<std::u16string> drawTickets(Rng &rng)
{
    std::vector<std::u16string> tickets;
    tickets.reserve(kSampleRecordCount);
    for (int k = 0; k < kSampleRecordCount; ++k) {
        tickets.push_back(std::u16string(kTicketPrefix) + digits(k / kSeatsPerRoom + 1, 3) +
                          digits(k % kSeatsPerRoom + 1, 2));
    }
    rng.shuffle(tickets);
    return tickets;
}

} // namespace

std::vector<RosterRecord> makeSampleRoster(std::uint64_t seed)
{
    Rng rng(seed);
    const std::vector<int> sizes = drawListSizes(rng);
    const std::vector<int> zeros = drawZeroCounts(rng, sizes);
    const std::vector<std::vector<int>> positives = drawPositiveScores(rng, sizes, zeros);
    const std::vector<std::u16string> ids = drawIdCards(rng);
    const std::vector<std::u16string> names = drawNames(rng);
    const std::vector<std::u16string> tickets = drawTickets(rng);

    struct Entry
    {
        int hundredths = 0;
        size_t person = 0;
    };

    std::vector<RosterRecord> records;
    records.reserve(kSampleRecordCount);
    size_t person = 0;
    for (int i = 0; i < kListCount; ++i) {
        std::vector<Entry> list;
        for (const int score : positives[size_t(i)])
            list.push_back({score, person++});
        for (int z = 0; z < zeros[size_t(i)]; ++z)
            list.push_back({0, person++});
        // Equal scores stand in ticket order, as the office's export sorts them.
        std::sort(list.begin(), list.end(), [&tickets](const Entry &a, const Entry &b) {
            if (a.hundredths != b.hundredths)
                return a.hundredths > b.hundredths;
            return tickets[a.person] < tickets[b.person];
        });
        for (const Entry &e : list) {
            RosterRecord r;
            r.idCard = ids[e.person];
            r.ticket = tickets[e.person];
            r.name = names[e.person];
            r.score = scoreText(e.hundredths);
            records.push_back(std::move(r));
        }
    }
    return records;
}

std::string sampleRosterCsv(std::uint64_t seed)
{
    std::string out = "身份证号,准考证号,姓名,成绩\n";
    for (const RosterRecord &r : makeSampleRoster(seed))
        out += utf::toUtf8(r.idCard + u',' + r.ticket + u',' + r.name + u',' + r.score + u'\n');
    return out;
}

} // namespace roster
