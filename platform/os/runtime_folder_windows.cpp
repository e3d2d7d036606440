// Windows: started from the Start menu, the game keeps its music file in
// %LOCALAPPDATA%\Corvane, as it keeps it under $XDG_RUNTIME_DIR on Linux: the
// install folder may not be writable, and the file lives only while the game runs.
#include "platform/os/windows_text.h"  // <windows.h>, before the shell's headers

#include <knownfolders.h>
#include <shlobj.h>

#include <iostream>
#include <string>

#include "platform/os/notes.h"
#include "platform/os/quoted.h"
#include "platform/os/runtime_folder.h"

namespace corvane {

std::string_view RuntimeFolderShown() { return "%LOCALAPPDATA%\\Corvane"; }

void EnterRuntimeFolder() {
  constexpr const char* kStay = "; the music file goes into the working folder\n";
  wchar_t* base = nullptr;
  if (SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &base) != S_OK) {
    CoTaskMemFree(base);
    ErrorLine() << "there is no local application data folder" << kStay;
    return;
  }
  const std::wstring dir = std::wstring(base) + L"\\Corvane";
  CoTaskMemFree(base);
  if (!CreateDirectoryW(dir.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    ErrorLine() << "cannot create " << PrintableName(Narrow(dir)) << ": " << Reason(GetLastError()) << kStay;
    return;
  }
  // A link or a file of that name is not our folder.
  const DWORD attributes = GetFileAttributesW(dir.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    ErrorLine() << PrintableName(Narrow(dir)) << " is not a folder" << kStay;
  } else if (!SetCurrentDirectoryW(dir.c_str())) {
    ErrorLine() << "cannot enter " << PrintableName(Narrow(dir)) << ": " << Reason(GetLastError()) << kStay;
  }
}

}  // namespace corvane
