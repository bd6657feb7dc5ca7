// file_io.h -- the file access of the pattern file, the only part of the
// library that touches a file.
//
// Every call goes through one table of operations; the library's own table
// uses the standard streams, and a test may install a double in its place.
// Counts are compared by the caller: a read or write that returns fewer
// bytes than asked did not complete.
#pragma once
#include <cstdint>

typedef void* file_handle;

struct file_ops {
    // An existing file for reading and writing as bytes ("r+b"); nothing is
    // created.  nullptr when it cannot be opened.
    file_handle (*open)(const char* path);
    // Makes the stream unbuffered, so that every write reports its own
    // outcome; 0, or non-zero when that cannot be done.
    int (*unbuffer)(file_handle f);
    // Bytes read, fewer than n only at the end of the file; -1 on a read error.
    int32_t (*read)(file_handle f, void* buf, int32_t n);
    // Bytes written.
    int32_t (*write)(file_handle f, const void* buf, int32_t n);
    // Back to offset 0; 0, or non-zero on failure.
    int (*rewind)(file_handle f);
    // Cuts the open file back to `length` bytes; 0, or non-zero on failure.
    int (*cut)(file_handle f, int32_t length);
    // 0, or non-zero when the close reported an error (the file is closed).
    int (*close)(file_handle f);
};

extern const file_ops file_ops_stdio;

// The table in use.
const file_ops& file_io();
// Installs `ops` (nullptr: the standard streams again); returns the previous.
const file_ops* file_io_install(const file_ops* ops);
