// Shared by the tests that run on a real X server (tests/run-x11.sh): what the
// X server and the window manager say about a window, read with the stock X
// tools (xprop, xwininfo) so the answers do not depend on our own code, and
// the screen's pixels.
#pragma once

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QString>
#include <QStringList>

#include <optional>

namespace x11tools {

// Standard output of a tool that ran to success, else nothing. A UTF-8
// locale makes xprop decode text properties (COMPOUND_TEXT too) to UTF-8.
inline std::optional<QString> runTool(const QString &program, const QStringList &args,
                                      int timeoutMs = 15000)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(env);
    process.start(program, args);
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline QString hexId(quint64 id)
{
    return QStringLiteral("0x%1").arg(id, 0, 16);
}

// The number xwininfo or xprop prints after `label`.
inline std::optional<qint64> numberAfter(const QString &text, const QString &label)
{
    const qsizetype at = text.indexOf(label);
    if (at < 0)
        return std::nullopt;
    const QString word = text.mid(at + label.size())
                             .trimmed()
                             .section(QRegularExpression(QStringLiteral("\\s")), 0, 0);
    bool ok = false;
    const qint64 value = word.toLongLong(&ok, 0);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Where the X server has a window, border included, in root coordinates.
inline std::optional<QRect> xRect(quint64 window)
{
    const auto info = runTool(QStringLiteral("xwininfo"), {"-id", hexId(window)});
    if (!info)
        return std::nullopt;
    const auto x = numberAfter(*info, QStringLiteral("Absolute upper-left X:"));
    const auto y = numberAfter(*info, QStringLiteral("Absolute upper-left Y:"));
    const auto width = numberAfter(*info, QStringLiteral("Width:"));
    const auto height = numberAfter(*info, QStringLiteral("Height:"));
    const auto border = numberAfter(*info, QStringLiteral("Border width:"));
    if (!x || !y || !width || !height || !border)
        return std::nullopt;
    // xwininfo's corner is the border's; its size leaves the border out.
    return QRect(int(*x), int(*y), int(*width + 2 * *border), int(*height + 2 * *border));
}

// The outermost window that holds a client: the ancestor that is a child of
// the root, or the client itself while nothing has reparented it.
inline std::optional<quint64> topLevelWindow(quint64 client)
{
    quint64 current = client;
    for (int depth = 0; depth < 16; ++depth) {
        const auto tree = runTool(QStringLiteral("xwininfo"), {"-tree", "-id", hexId(current)});
        if (!tree)
            return std::nullopt;
        const auto root = numberAfter(*tree, QStringLiteral("Root window id:"));
        const auto parent = numberAfter(*tree, QStringLiteral("Parent window id:"));
        if (!root || !parent)
            return std::nullopt;
        if (*parent == *root)
            return current;
        current = quint64(*parent);
    }
    return std::nullopt;
}

// The window manager's frame around a client: the client's ancestor that is
// a child of the root. Nothing while the client is not reparented.
inline std::optional<quint64> frameWindow(quint64 client)
{
    const auto top = topLevelWindow(client);
    return top && *top != client ? top : std::nullopt;
}

inline std::optional<QRect> frameRect(quint64 client)
{
    const auto frame = frameWindow(client);
    return frame ? xRect(*frame) : std::nullopt;
}

inline QSize rootSize()
{
    const auto info = runTool(QStringLiteral("xwininfo"), {"-root"});
    if (!info)
        return {};
    const auto width = numberAfter(*info, QStringLiteral("Width:"));
    const auto height = numberAfter(*info, QStringLiteral("Height:"));
    return width && height ? QSize(int(*width), int(*height)) : QSize();
}

// One property as xprop prints it: its type and the text after " = " (or
// after ":" for the properties xprop lays out on several lines).
struct Property
{
    QString type;
    QString value;
};

inline std::optional<Property> xprop(quint64 window, const QString &name)
{
    const QStringList args =
        window ? QStringList{"-id", hexId(window), name} : QStringList{"-root", name};
    const auto out = runTool(QStringLiteral("xprop"), args);
    if (!out)
        return std::nullopt;
    static const QRegularExpression head(QStringLiteral("^(\\S+)\\(([^)]*)\\)\\s*(=|:)"));
    const QRegularExpressionMatch m = head.match(*out);
    if (!m.hasMatch() || m.captured(1) != name)
        return std::nullopt; // "not found." or "no such atom"
    return Property{m.captured(2), out->mid(m.capturedEnd()).trimmed()};
}

// A list property's items, comma separated.
inline std::optional<QStringList> xpropItems(quint64 window, const QString &name)
{
    const auto p = xprop(window, name);
    if (!p)
        return std::nullopt;
    QStringList items;
    for (const QString &item : p->value.split(QLatin1Char(',')))
        if (!item.trimmed().isEmpty())
            items << item.trimmed();
    return items;
}

// A text property, decoded from xprop's quoting.
inline std::optional<QString> xpropText(quint64 window, const QString &name)
{
    const auto p = xprop(window, name);
    if (!p || p->value.size() < 2 || !p->value.startsWith(u'"') || !p->value.endsWith(u'"'))
        return std::nullopt;
    const QString quoted = p->value.mid(1, p->value.size() - 2);
    QString text;
    for (qsizetype i = 0; i < quoted.size(); ++i) {
        if (quoted[i] == u'\\' && i + 1 < quoted.size())
            ++i; // xprop escapes '"' and '\'
        text += quoted[i];
    }
    return text;
}

// xprop answered, and the window has no such property.
inline bool absent(quint64 window, const QString &name)
{
    const auto out = runTool(QStringLiteral("xprop"), {"-id", hexId(window), name});
    return out && out->contains(QStringLiteral("not found"));
}

// Motif WM hints bits, as in the Motif toolkit's MwmUtil.h.
enum : quint32 {
    HintsFunctions = 1u << 0,
    HintsDecorations = 1u << 1,
    FuncAll = 1u << 0,
    FuncResize = 1u << 1,
    FuncMove = 1u << 2,
    FuncMinimize = 1u << 3,
    FuncMaximize = 1u << 4,
    FuncClose = 1u << 5,
    DecorAll = 1u << 0,
    DecorBorder = 1u << 1,
    DecorResizeHandle = 1u << 2,
    DecorTitle = 1u << 3,
    DecorMenu = 1u << 4,
    DecorMinimize = 1u << 5,
    DecorMaximize = 1u << 6,
};

// The first three of the Motif WM hints' five items.
struct MotifHints
{
    quint32 flags = 0;
    quint32 functions = 0;
    quint32 decorations = 0;
};

// The hints in _MOTIF_WM_HINTS's items as xprop prints them; nothing unless
// the first three are numbers.
inline std::optional<MotifHints> parseMotifHints(const QStringList &items)
{
    if (items.size() < 3)
        return std::nullopt;
    bool ok[3] = {};
    const MotifHints hints{items.at(0).toUInt(&ok[0], 0), items.at(1).toUInt(&ok[1], 0),
                           items.at(2).toUInt(&ok[2], 0)};
    if (!ok[0] || !ok[1] || !ok[2])
        return std::nullopt;
    return hints;
}

inline std::optional<MotifHints> motifHints(quint64 window)
{
    const auto items = xpropItems(window, QStringLiteral("_MOTIF_WM_HINTS"));
    return items ? parseMotifHints(*items) : std::nullopt;
}

// Window ids in a WINDOW-typed property, e.g. the root's _NET_CLIENT_LIST.
inline QList<quint64> windowList(quint64 window, const QString &name)
{
    QList<quint64> ids;
    const auto p = xprop(window, name);
    if (!p)
        return ids;
    static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    for (const QRegularExpressionMatch &m : hex.globalMatch(p->value))
        ids << m.captured().toULongLong(nullptr, 16);
    return ids;
}

// The screen's pixels now, in root coordinates (clipped to the screen).
inline QImage grabScreen(const QRect &area = {})
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QRect r = area.isNull() ? screen->geometry() : area.intersected(screen->geometry());
    if (r.isEmpty())
        return {};
    return screen->grabWindow(0, r.x(), r.y(), r.width(), r.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// How many pixels are clearly red: the heading and the asterisks.
inline int redPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) >= 200 && qGreen(p) <= 80 && qBlue(p) <= 80)
                ++count;
        }
    return count;
}

// How many pixels differ between two images of one size.
inline int differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return a.width() * a.height() + b.width() * b.height();
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                ++count;
    return count;
}

inline QByteArray describe(const std::optional<QRect> &r)
{
    if (!r)
        return "nothing";
    return QStringLiteral("%1,%2 %3x%4")
        .arg(r->x())
        .arg(r->y())
        .arg(r->width())
        .arg(r->height())
        .toLatin1();
}

} // namespace x11tools
