// file_io.cpp -- the pattern file's access through the standard streams.
//
// The stream is used unbuffered, so no write is held back for the close;
// the cut-back works on the descriptor of the open stream.
#include "forms/file_io.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

static FILE* stream(file_handle f) { return static_cast<FILE*>(f); }

static file_handle stdio_open(const char* path) { return std::fopen(path, "r+b"); }

static int stdio_unbuffer(file_handle f) { return std::setvbuf(stream(f), nullptr, _IONBF, 0); }

static int32_t stdio_read(file_handle f, void* buf, int32_t n) {
    if (n <= 0) return 0;
    size_t got = std::fread(buf, 1, (size_t)n, stream(f));
    if (got < (size_t)n && std::ferror(stream(f))) return -1;
    return (int32_t)got;
}

static int32_t stdio_write(file_handle f, const void* buf, int32_t n) {
    if (n <= 0) return 0;
    return (int32_t)std::fwrite(buf, 1, (size_t)n, stream(f));
}

static int stdio_rewind(file_handle f) { return std::fseek(stream(f), 0L, SEEK_SET); }

static int stdio_cut(file_handle f, int32_t length) {
#ifdef _WIN32
    return _chsize(_fileno(stream(f)), (long)length);
#else
    return ftruncate(fileno(stream(f)), (off_t)length);
#endif
}

static int stdio_close(file_handle f) { return std::fclose(stream(f)); }

const file_ops file_ops_stdio = {stdio_open, stdio_unbuffer, stdio_read, stdio_write,
                                 stdio_rewind, stdio_cut,     stdio_close};

static const file_ops* file_ops_current = &file_ops_stdio;

const file_ops& file_io() { return *file_ops_current; }

const file_ops* file_io_install(const file_ops* ops) {
    const file_ops* previous = file_ops_current;
    file_ops_current = ops ? ops : &file_ops_stdio;
    return previous;
}
