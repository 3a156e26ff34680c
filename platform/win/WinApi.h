// The Windows headers for the backend's files, included after the layer's own
// headers. The system's UNICODE macros would rename the layer's functions of the
// same names (CreateDirectory, CopyFile, ...), so they are taken back here and
// the backend calls the wide functions by their full names.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#undef CopyFile
#undef CreateDirectory
#undef CreateEvent
#undef CreateProcess
#undef CreateProcessAsUser
#undef CreateService
#undef DeleteFile
#undef GetEnvironmentStrings
#undef GetPrivateProfileInt
#undef GetPrivateProfileSectionNames
#undef GetPrivateProfileString
#undef MoveFile
#undef OpenSCManager
#undef OpenService
#undef RegisterEventSource
#undef RegisterServiceCtrlHandler
#undef RemoveDirectory
#undef ReportEvent
#undef StartService
#undef StartServiceCtrlDispatcher
#undef ChangeServiceConfig2
#undef WritePrivateProfileString
