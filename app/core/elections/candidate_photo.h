#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace velmora::app::elections {

// A candidate photo as it is stored: the picture scaled down to fit within 384 x 384 keeping its
// proportions, as JPEG of quality 65.
QByteArray scaledCandidatePhoto(const QImage& picture);

// The photo's Base64 text (standard alphabet, padded). Throws the FormatError "Choose a smaller
// photo (maximum about 130 KB after resizing)." above 135,000 bytes.
QString candidatePhotoBase64(const QByteArray& jpeg);

} // namespace velmora::app::elections
