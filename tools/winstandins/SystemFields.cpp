#include "tools/winstandins/SystemFields.h"

#include <windows.h>

namespace standin {

namespace {

struct Superclass {
    const wchar_t* name;  // the program's
    const wchar_t* base;  // the system's
};

// Foxmail's and Outlook's fields are rich edits; the subject lines of the
// Delphi programs and the bodies are plain edits here (what they are in the
// programs does not matter to the address book, which never writes there).
const Superclass kFields[] = {
    {L"RichEdit20WPT", L"RichEdit20W"},
    {L"TZRichEdit", L"RichEdit20W"},
    {L"TFMZRichEdit", L"RichEdit20W"},
    {L"TFMZRichEdit.UnicodeClass", L"RichEdit20W"},
    {L"TEdit", L"Edit"},
    {L"Internet Explorer_Server", L"Edit"},
    {L"_WwG", L"Edit"},
};

}  // namespace

bool RegisterFieldClasses() {
    if (!::LoadLibraryW(L"riched20.dll")) return false;
    const HINSTANCE self = ::GetModuleHandleW(nullptr);
    bool ok = true;
    for (const Superclass& s : kFields) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        if (!::GetClassInfoExW(nullptr, s.base, &wc)) {
            ok = false;
            continue;
        }
        // The system's procedure and window memory under the program's name,
        // as a class of this program (not a global one).
        wc.lpszClassName = s.name;
        wc.hInstance = self;
        wc.style &= ~CS_GLOBALCLASS;
        if (!::RegisterClassExW(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) ok = false;
    }
    return ok;
}

uintptr_t FieldFont() {
    static HFONT font = ::CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET,
                                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                      DEFAULT_PITCH, L"宋体");
    return reinterpret_cast<uintptr_t>(font);
}

}  // namespace standin
