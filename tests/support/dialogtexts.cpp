// What a Windows dialog shows, read back for the scripts that drive it (the
// installer's pages under Wine): one line for each visible control of the
// visible top-level window titled TITLE,
//
//   CLASS <tab> FITS <tab> TEXT
//
// FITS is 1 where the text, drawn in the dialogs' font and wrapped as
// the control wraps it, takes no more room than the control has, 0 where a
// part of it is cut off, - where the control scrolls its text (edit boxes,
// lists). Line breaks in TEXT are written as \n. Ends with 1 when no such
// window is shown.
//
//   dialogtexts TITLE
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string utf8(const std::wstring &text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

// Asked of the window itself: GetWindowText gives no edit box's text across
// processes.
std::wstring windowText(HWND window)
{
    std::wstring text(size_t(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
    text.resize(size_t(SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
    return text;
}

bool showsPicture(HWND control)
{
    const LONG type = GetWindowLongW(control, GWL_STYLE) & SS_TYPEMASK;
    return type >= SS_ICON && type != SS_SIMPLE && type != SS_LEFTNOWORDWRAP && type != SS_OWNERDRAW;
}

std::wstring className(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// Whether TEXT, drawn with FLAGS in the dialogs' font, fits the control's
// client area. The font a control was given is a handle of the process that
// owns it, which another process cannot select: the text is measured in the
// font every page of the dialog is laid out in, MS Shell Dlg at 8 points, so
// that a title in a larger or bold font is measured too small.
bool fits(HWND control, const std::wstring &text, UINT flags, int margin)
{
    RECT client;
    GetClientRect(control, &client);
    HDC dc = GetDC(control);
    HFONT font = CreateFontW(-MulDiv(8, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
        DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"MS Shell Dlg");
    HGDIOBJ old = SelectObject(dc, font);
    RECT needed = {0, 0, client.right - margin, 0};
    DrawTextW(dc, text.c_str(), int(text.size()), &needed, flags | DT_CALCRECT);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(control, dc);
    return needed.right <= client.right - margin && needed.bottom <= client.bottom;
}

const char *fitness(HWND control, const std::wstring &name, const std::wstring &text)
{
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    if (name == L"Edit" || name.rfind(L"Sys", 0) == 0)
        return "-";
    if (text.empty())
        return "1";
    if (name == L"Static") {
        const UINT prefix = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
        const UINT wrap = (style & SS_TYPEMASK) == SS_LEFTNOWORDWRAP ? DT_SINGLELINE : DT_WORDBREAK;
        return fits(control, text, prefix | wrap | DT_EXPANDTABS, 0) ? "1" : "0";
    }
    if (name == L"Button") {
        // A push button's frame and focus rectangle take a few pixels a side.
        const LONG type = style & BS_TYPEMASK;
        const int margin = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON ? 8 : 0;
        return fits(control, text, DT_SINGLELINE, margin) ? "1" : "0";
    }
    return "-";
}

struct Found {
    const std::wstring *title;
    HWND window;
};

BOOL CALLBACK findTitled(HWND window, LPARAM data)
{
    auto *found = reinterpret_cast<Found *>(data);
    if (IsWindowVisible(window) && windowText(window) == *found->title) {
        found->window = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK collect(HWND window, LPARAM data)
{
    reinterpret_cast<std::vector<HWND> *>(data)->push_back(window);
    return TRUE;
}

} // namespace

int wmain(int argc, wchar_t *argv[])
{
    if (argc != 2) {
        std::fputs("usage: dialogtexts TITLE\n", stderr);
        return 2;
    }
    const std::wstring title = argv[1];
    Found found = {&title, nullptr};
    EnumWindows(findTitled, reinterpret_cast<LPARAM>(&found));
    if (!found.window)
        return 1;
    std::vector<HWND> controls;
    EnumChildWindows(found.window, collect, reinterpret_cast<LPARAM>(&controls));
    std::string out;
    for (HWND control : controls) {
        if (!IsWindowVisible(control))
            continue;
        const std::wstring name = className(control);
        if (name == L"#32770")
            continue; // the page inside the window: its controls are listed
        const std::wstring text = name == L"Static" && showsPicture(control) ? std::wstring() : windowText(control);
        std::string line = utf8(name) + '\t' + fitness(control, name, text) + '\t';
        for (const char c : utf8(text)) {
            if (c == '\r')
                continue;
            line += c == '\n' ? std::string("\\n") : std::string(1, c);
        }
        out += line + '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
