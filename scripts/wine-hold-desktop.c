/* A windowless Windows program that holds a Wine prefix's desktop open until the Wine server
   ends it. Wine closes a desktop, and its explorer.exe, a second after the last program that
   uses it has gone; the next program then starts a new explorer.exe, which inherits that
   program's output streams and keeps them open long after the program has ended. A program
   that has connected to the desktop and waits keeps one explorer.exe for the whole prefix.
   Usage: hold-desktop.exe READY_FILE (a Windows path, created once the desktop is held).
   Built by scripts/wine-ctest.sh with the mingw-w64 cross compiler. */
#include <windows.h>

int WINAPI WinMain (HINSTANCE instance, HINSTANCE previous, LPSTR readyFile, int show)
{
    (void) instance;
    (void) previous;
    (void) show;

    /* Returns once the desktop exists, starting its explorer.exe if need be; from then on
       this process is one of the desktop's users. */
    if (GetDesktopWindow() == NULL)
        return 1;

    HANDLE ready = CreateFileA (readyFile, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (ready == INVALID_HANDLE_VALUE)
        return 1;
    CloseHandle (ready);

    Sleep (INFINITE);
    return 0;
}
