#pragma once
// The seed document's form: the lists it holds, the keys of their entries and their values' forms,
// checked before anything is stored; the seed file read as JSON; and the entries a database took from a seed
// already, so that starting again with the same seed (a restart on a database file) changes nothing, while an
// entry added to the seed or changed in it is applied.

#include <string>
#include <vector>

#include "Peers/LockService/LockService.h"

namespace lockservice {

// An account's fields besides "user_id", "account" and "password", stored as they are.
inline constexpr const char* kUserProfileKeys[] = {"name",           "mobile",     "email",
                                                   "certificate_id", "header_img", "role_code"};

// The names of the seed's lists ("users", "locks", ...), in the order of the format.
std::vector<std::string> seedListNames();

// Throws SeedError naming the place ("users[0]", "locks[1].cards[0].card_num", the top level) of the
// first thing the emulator would store other than the seed says: a key the format does not have, a
// list that is not a list, an entry that is not an object, a key an entry needs and lacks, a value out
// of its key's form, two entries of one list with the same id or number (the later would replace or
// join the earlier), an id that names no entry of the seed or of the database (an owner who is no
// user, a record of no lock). One table of rules in SeedFormat.cpp says it all.
void checkSeed(const Json& document, SQLite::Database& db);

// The seed file's JSON; throws SeedError when it cannot be read, is saved as UTF-16, gives a key twice in
// one object (naming its place), or with the line and column of a syntax error.
Json readSeedFile(const std::string& path);

// The document with only those entries of its lists the database took from no seed before, which
// are recorded as taken (each entry by its whole text: an entry changed in the seed counts as new).
// The document's other keys stay.
Json takeNewSeedEntries(SQLite::Database& db, const Json& document);

}  // namespace lockservice
