#pragma once
// The seed document's form: the lists it holds and the keys of their entries, checked before anything
// is stored; the seed file read as JSON; and the entries a database took from a seed already, so that
// starting again with the same seed (a restart on a database file) changes nothing, while an entry
// added to the seed or changed in it is applied.

#include <string>
#include <vector>

#include "Peers/LockService/LockService.h"

namespace lockservice {

// An account's fields besides "user_id", "account" and "password", stored as they are.
inline constexpr const char* kUserProfileKeys[] = {"name",           "mobile",     "email",
                                                   "certificate_id", "header_img", "role_code"};

// The names of the seed's lists ("users", "locks", ...), in the order of the format.
std::vector<std::string> seedListNames();

// Throws SeedError naming the place ("users[0]", "locks[1].cards[0]", the top level) of a key the
// format does not have, of a list that is not a list and of an entry that is not an object.
void checkSeedForm(const Json& document);

// The seed file's JSON; throws SeedError when it cannot be read, or with the line and column of a
// syntax error.
Json readSeedFile(const std::string& path);

// The document with only those entries of its lists the database took from no seed before, which
// are recorded as taken (each entry by its whole text: an entry changed in the seed counts as new).
// The document's other keys stay.
Json takeNewSeedEntries(SQLite::Database& db, const Json& document);

}  // namespace lockservice
