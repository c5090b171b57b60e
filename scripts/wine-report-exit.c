/* Runs a Windows program and writes the exit code Windows gives it to a file before ending.
   Once a Wine process has ended, Wine's server gives its Unix process one second to leave and
   then kills it; on a loaded machine a program that has passed is killed on its way out, and its
   Unix exit status says so. The code in the file is the one Windows recorded, whatever happens
   to the Unix processes afterwards.
   Usage: report-exit.exe STATUS_FILE PROGRAM [ARGUMENTS...]   (Windows paths)
   The program inherits this one's standard streams, environment and folder. Writes nothing to
   the status file when the program could not be started.
   Built by scripts/wine-ctest.sh with the mingw-w64 cross compiler. */
#include <windows.h>
#include <shellapi.h>
#include <stdio.h>
#include <wchar.h>

/* Appends one argument to a command line (or only counts its length when line is NULL), quoted
   so that the C runtime's parser gives it back unchanged. Returns the characters it takes. */
static size_t appendArgument (wchar_t* line, const wchar_t* argument)
{
    size_t length = 0;
#define PUT(character) do { if (line != NULL) line[length] = (character); ++length; } while (0)
    if (argument[0] != L'\0' && wcspbrk (argument, L" \t\n\v\"") == NULL)
    {
        for (const wchar_t* c = argument; *c != L'\0'; ++c)
            PUT (*c);
        return length;
    }

    PUT (L'"');
    for (const wchar_t* c = argument;; ++c)
    {
        size_t backslashes = 0;
        for (; *c == L'\\'; ++c)
            ++backslashes;

        /* Backslashes are doubled only before a quote, the closing one included. */
        const size_t copies = *c == L'\0' ? backslashes * 2 : *c == L'"' ? backslashes * 2 + 1 : backslashes;
        for (size_t i = 0; i < copies; ++i)
            PUT (L'\\');
        if (*c == L'\0')
            break;
        PUT (*c);
    }
    PUT (L'"');
#undef PUT
    return length;
}

/* The command line of arguments first..count-1, or NULL when memory runs out. */
static wchar_t* commandLineOf (wchar_t** arguments, int first, int count)
{
    size_t length = 1;
    for (int i = first; i < count; ++i)
        length += appendArgument (NULL, arguments[i]) + 1;

    wchar_t* line = HeapAlloc (GetProcessHeap(), 0, length * sizeof (wchar_t));
    if (line == NULL)
        return NULL;

    size_t used = 0;
    for (int i = first; i < count; ++i)
    {
        if (i > first)
            line[used++] = L' ';
        used += appendArgument (line + used, arguments[i]);
    }
    line[used] = L'\0';
    return line;
}

static HANDLE inheritableCopy (DWORD which)
{
    HANDLE copy = NULL;
    const HANDLE original = GetStdHandle (which);
    if (original != NULL && original != INVALID_HANDLE_VALUE)
        DuplicateHandle (GetCurrentProcess(), original, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS);
    return copy;
}

static BOOL writeStatus (const wchar_t* statusFile, DWORD exitCode)
{
    char text[16];
    const int length = snprintf (text, sizeof (text), "%lu\n", (unsigned long) exitCode);
    HANDLE file = CreateFileW (statusFile, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    DWORD written = 0;
    const BOOL complete = WriteFile (file, text, (DWORD) length, &written, NULL) && written == (DWORD) length;
    return CloseHandle (file) && complete;
}

int main (void)
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW (GetCommandLineW(), &count);
    if (arguments == NULL || count < 3)
    {
        fputs ("usage: report-exit.exe STATUS_FILE PROGRAM [ARGUMENTS...]\n", stderr);
        return 2;
    }

    wchar_t* commandLine = commandLineOf (arguments, 2, count);
    STARTUPINFOW startup = { .cb = sizeof (startup), .dwFlags = STARTF_USESTDHANDLES };
    startup.hStdInput = inheritableCopy (STD_INPUT_HANDLE);
    startup.hStdOutput = inheritableCopy (STD_OUTPUT_HANDLE);
    startup.hStdError = inheritableCopy (STD_ERROR_HANDLE);

    PROCESS_INFORMATION started;
    if (commandLine == NULL
        || ! CreateProcessW (NULL, commandLine, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &started))
    {
        fwprintf (stderr, L"report-exit.exe: could not start %ls (error %lu)\n", arguments[2], GetLastError());
        return 2;
    }

    DWORD exitCode = 1;
    WaitForSingleObject (started.hProcess, INFINITE);
    GetExitCodeProcess (started.hProcess, &exitCode);
    if (! writeStatus (arguments[1], exitCode))
    {
        fwprintf (stderr, L"report-exit.exe: could not write %ls (error %lu)\n", arguments[1], GetLastError());
        return 2;
    }
    return (int) exitCode;
}
