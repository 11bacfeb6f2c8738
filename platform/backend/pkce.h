#pragma once

#include <QString>

// Proof key for code exchange: the verifier stays on this device, the challenge goes out.
namespace velmora::backend::pkce {

QString newVerifier();
QString challengeFor(const QString& verifier); // base64url SHA-256, method "s256"

} // namespace velmora::backend::pkce
