#include "app/win32/OwnerDraw.h"

#include "app/form/Texts.h"
#include "app/win32/WideText.h"

#include <uxtheme.h>
#include <vssym32.h>

#include <string>

namespace win32::ownerdraw {

namespace {

// Selects a font into a DC for one scope.
class SelectedFont
{
public:
    SelectedFont(HDC dc, HFONT font)
        : m_dc(dc)
        , m_old(font ? SelectObject(dc, font) : nullptr)
    {}
    ~SelectedFont()
    {
        if (m_old)
            SelectObject(m_dc, m_old);
    }
    SelectedFont(const SelectedFont &) = delete;
    SelectedFont &operator=(const SelectedFont &) = delete;

private:
    HDC m_dc = nullptr;
    HGDIOBJ m_old = nullptr;
};

void drawLine(HDC dc, const std::wstring &text, RECT rect, UINT format)
{
    DrawTextW(dc, text.c_str(), int(text.size()), &rect,
              format | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
}

int lineHeight(HDC dc)
{
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    return tm.tmHeight;
}

// The push button's face in the state Windows would draw it; the content
// rectangle inside its edge comes back.
RECT drawButtonFace(const DRAWITEMSTRUCT &item, bool hot)
{
    const bool pressed = item.itemState & ODS_SELECTED;
    const bool disabled = item.itemState & ODS_DISABLED;
    RECT rect = item.rcItem;
    if (HTHEME theme = OpenThemeData(item.hwndItem, L"BUTTON")) {
        const int state = disabled  ? PBS_DISABLED
                          : pressed ? PBS_PRESSED
                          : hot     ? PBS_HOT
                                    : PBS_NORMAL;
        if (IsThemeBackgroundPartiallyTransparent(theme, BP_PUSHBUTTON, state))
            DrawThemeParentBackground(item.hwndItem, item.hDC, &rect);
        DrawThemeBackground(theme, item.hDC, BP_PUSHBUTTON, state, &rect, nullptr);
        RECT content = rect;
        GetThemeBackgroundContentRect(theme, item.hDC, BP_PUSHBUTTON, state, &rect, &content);
        CloseThemeData(theme);
        return content;
    }
    DrawFrameControl(item.hDC, &rect, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
    const int edge = GetSystemMetrics(SM_CXEDGE);
    InflateRect(&rect, -edge, -edge);
    // The classic face moves its caption with the press.
    if (pressed)
        OffsetRect(&rect, 1, 1);
    return rect;
}

} // namespace

void drawHeading(const DRAWITEMSTRUCT &item, HFONT font, COLORREF colour, HBRUSH background)
{
    HDC dc = item.hDC;
    FillRect(dc, &item.rcItem, background);
    SelectedFont selected(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    RECT first = item.rcItem;
    drawLine(dc, toWide(form::texts::kHeadingFirstLine), first, DT_LEFT | DT_TOP);
    RECT second = item.rcItem;
    second.top += lineHeight(dc);
    drawLine(dc, toWide(form::texts::kHeadingSecondLine), second, DT_LEFT | DT_TOP);
}

void drawStackedCaption(const DRAWITEMSTRUCT &item, std::u16string_view caption16, HFONT font,
                        bool hot)
{
    HDC dc = item.hDC;
    const RECT content = drawButtonFace(item, hot);
    const std::wstring caption = toWide(caption16);

    SelectedFont selected(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(item.itemState & ODS_DISABLED ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    const int step = lineHeight(dc);
    const int block = step * int(caption.size());
    RECT line = content;
    line.top = content.top + (content.bottom - content.top - block) / 2;
    for (wchar_t c : caption) {
        line.bottom = line.top + step;
        drawLine(dc, std::wstring(1, c), line, DT_CENTER | DT_TOP);
        line.top = line.bottom;
    }

    if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) {
        RECT focus = content;
        DrawFocusRect(dc, &focus);
    }
}

} // namespace win32::ownerdraw
