/*
 * Writes an extended dialog template in memory as 16-bit words: the header, the font only if
 * DS_SETFONT is set, then one DWORD-aligned item per control whose class is named by a predefined
 * atom. TemplateWriter appends the words; each DWORD goes low word first, and texts become wide
 * characters with their terminating NUL.
 */
#include "dialog_template.h"

#include <cstdlib>
#include <string>

namespace backend {

namespace {

// Predefined window classes, by the atoms that templates name them with.
constexpr WORD kButtonAtom = 0x0080;
constexpr WORD kEditAtom = 0x0081;
constexpr WORD kStaticAtom = 0x0082;

class TemplateWriter {
public:
    void Word(WORD value) { m_words.push_back(value); }
    void Dword(DWORD value)
    {
        Word(LOWORD(value));
        Word(HIWORD(value));
    }
    // Negative coordinates keep their two's-complement bits; e.g. -1 is written as 0xFFFF.
    void Short(int value) { Word(static_cast<WORD>(static_cast<short>(value))); }
    void Text(const char* text)
    {
        const std::string source = text ? text : "";
        // With -1 as the source length the count includes the terminating NUL; e.g. "OK" gives 3.
        const int length = ::MultiByteToWideChar(CP_ACP, 0, source.c_str(), -1, nullptr, 0);
        // A failed conversion still writes a single NUL, so the template keeps its shape.
        std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 1), L'\0');
        if (length > 0)
            ::MultiByteToWideChar(CP_ACP, 0, source.c_str(), -1, wide.data(), length);
        for (wchar_t ch : wide) // the terminating NUL included
            Word(static_cast<WORD>(ch));
    }
    void AlignToDword()
    {
        // Each control item must start on a DWORD boundary, so an odd word count takes one zero
        // word of padding.
        if (m_words.size() % 2 != 0)
            Word(0);
    }
    std::vector<WORD> Take() { return std::move(m_words); }

private:
    std::vector<WORD> m_words;
};

WORD ClassAtom(ControlClass controlClass)
{
    switch (controlClass) {
    case ControlClass::Button: return kButtonAtom;
    case ControlClass::Edit: return kEditAtom;
    case ControlClass::Static: return kStaticAtom;
    }
    // Any value the switch does not name becomes a static control.
    return kStaticAtom;
}

// "#128" on an icon control names icon resource 128.
void ControlText(TemplateWriter& out, const ControlTemplate& control)
{
    const bool isIcon = control.controlClass == ControlClass::Static && (control.style & SS_TYPEMASK) == SS_ICON;
    // 0xFFFF followed by an ordinal names a resource by number instead of text; e.g. "#128" writes
    // 0xFFFF, then 128.
    if (isIcon && control.text && control.text[0] == '#') {
        out.Word(0xFFFF);
        out.Word(static_cast<WORD>(std::atoi(control.text + 1)));
    } else {
        out.Text(control.text);
    }
}

} // namespace

std::vector<WORD> BuildDialogTemplate(const DialogTemplate& dialog)
{
    TemplateWriter out;
    out.Word(1);      // dlgVer
    out.Word(0xFFFF); // signature: extended template
    out.Dword(0);     // helpID
    out.Dword(dialog.exStyle);
    out.Dword(dialog.style);
    // The control count is cut to 16 bits.
    out.Word(static_cast<WORD>(dialog.controls.size()));
    out.Short(dialog.x);
    out.Short(dialog.y);
    out.Short(dialog.cx);
    out.Short(dialog.cy);
    out.Word(0); // no menu
    out.Word(0); // the dialog manager's own window class
    out.Text(dialog.caption);
    if ((dialog.style & DS_SETFONT) != 0) {
        out.Word(static_cast<WORD>(dialog.pointSize));
        out.Word(FW_NORMAL);
        out.Word(MAKEWORD(FALSE, DEFAULT_CHARSET)); // italic, then character set
        out.Text(dialog.fontName);
    }
    for (const ControlTemplate& control : dialog.controls) {
        out.AlignToDword();
        out.Dword(0); // helpID
        out.Dword(0); // exStyle
        // Every control is a visible child, whatever its own style says.
        out.Dword(WS_CHILD | WS_VISIBLE | control.style);
        out.Short(control.x);
        out.Short(control.y);
        out.Short(control.cx);
        out.Short(control.cy);
        out.Dword(static_cast<DWORD>(control.id));
        // 0xFFFF followed by an atom names a predefined class instead of a class name.
        out.Word(0xFFFF);
        out.Word(ClassAtom(control.controlClass));
        ControlText(out, control);
        out.Word(0); // no creation data
    }
    return out.Take();
}

} // namespace backend
