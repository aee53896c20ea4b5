// Opening an SQLite database on the file that the library's checked open
// (pvarn::open_regular_file) opened, so that SQLite never opens the
// database by name again: nothing put in the name's place after the check,
// a FIFO that would block or another file, is ever read.
//
// SQLite's own unix VFS does the work, registered again under the name
// "zerva-checked": its open of the main database takes the descriptor it is
// handed, through the system call table that the unix VFS lets a program
// replace, and all else (locks, the rollback journal, the write-ahead log
// and the log's shared-memory index, found beside the database by its name)
// is as for any file SQLite opens, but that a journal, log or index in a
// FIFO's or device's place is taken for one that cannot be opened, never
// waited on: CompanionRefusal then names it. The replaced calls pass every
// other call on, on every thread.
#pragma once

#include <string>

struct sqlite3;

// Opens the database that name named when it was checked, read-only, on
// fd, a descriptor of that file. fd is taken over: SQLite keeps it, or it
// is closed. sqlite3_open_v2's result, with db set as it sets it;
// SQLITE_CANTOPEN with no database where SQLite would not take fd.
int OpenCheckedDatabase(const std::string& name, int fd, sqlite3** db);

// When the last journal, log or index of db's database refused on this
// thread (since a database was last opened here) was refused for not being
// a regular file: the library's error naming it ('Cannot open file
// "/data/sales.db-journal". It is a FIFO (named pipe); a read takes only a
// regular file'); else "".
std::string CompanionRefusal(sqlite3* db);
