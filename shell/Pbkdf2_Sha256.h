// PBKDF2-HMAC-SHA256 (RFC 8018) for the access codes of the installation
// file: a slow, salted derivation, so that a stored code cannot be found
// again from its record by trying every 8-digit number. Each iteration hashes
// two blocks from the key's precomputed inner and outer states; on processors
// with the SHA extensions the blocks go through them, elsewhere through a
// portable SHA-256.
#pragma once

#include <QByteArray>

enum class TSha256_Engine { Fastest, Portable };

// The first 32 bytes of PBKDF2-HMAC-SHA256(password, salt, iterations);
// iterations below 1 count as 1.
QByteArray Pbkdf2_Hmac_Sha256(const QByteArray& password, const QByteArray& salt, int iterations,
                              TSha256_Engine engine = TSha256_Engine::Fastest);
