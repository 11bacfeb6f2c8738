// A candidate's photo: the Base64 text of a JPEG, PNG, GIF or WebP picture shown as a round
// picture; a person outline takes its place when there is no photo, when the text is not standard
// Base64, when the bytes are no such picture, or when the browser cannot show them.
const svgNamespace = 'http://www.w3.org/2000/svg';
const personOutlinePath =
  'M12 5.9c1.16 0 2.1.94 2.1 2.1s-.94 2.1-2.1 2.1S9.9 9.16 9.9 8s.94-2.1 2.1-2.1m0 9c2.97 0 ' +
  '6.1 1.46 6.1 2.1v1.1H5.9V17c0-.64 3.13-2.1 6.1-2.1M12 4C9.79 4 8 5.79 8 8s1.79 4 4 4 4-1.79 ' +
  '4-4-1.79-4-4-4zm0 9c-2.67 0-8 1.34-8 4v3h16v-3c0-2.66-5.33-4-8-4z';

function decodedBase64(text) {
  if (!/^[A-Za-z0-9+/]*={0,2}$/.test(text) || text.length % 4 === 1) return null;
  try {
    return atob(text);
  } catch {
    return null;
  }
}

// The picture's type from its first bytes; null for anything else (SVG included: only pictures
// that hold no document are shown).
function pictureType(bytes) {
  if (bytes.startsWith('\xff\xd8\xff')) return 'image/jpeg';
  if (bytes.startsWith('\x89PNG\r\n\x1a\n')) return 'image/png';
  if (bytes.startsWith('GIF87a') || bytes.startsWith('GIF89a')) return 'image/gif';
  if (bytes.startsWith('RIFF') && bytes.slice(8, 12) === 'WEBP') return 'image/webp';
  return null;
}

function personOutline(document, size) {
  const icon = document.createElementNS(svgNamespace, 'svg');
  icon.setAttribute('class', 'photo person-outline');
  icon.setAttribute('viewBox', '-4 -4 32 32');
  icon.setAttribute('width', String(size));
  icon.setAttribute('height', String(size));
  icon.setAttribute('aria-hidden', 'true');
  const path = document.createElementNS(svgNamespace, 'path');
  path.setAttribute('d', personOutlinePath);
  icon.append(path);
  return icon;
}

export function electionPhoto(document, photo, size = 64) {
  const text = typeof photo === 'string' ? photo : '';
  const bytes = text === '' ? null : decodedBase64(text);
  const type = bytes === null ? null : pictureType(bytes);
  if (type === null) return personOutline(document, size);
  const picture = document.createElement('img');
  picture.className = 'photo';
  picture.width = size;
  picture.height = size;
  picture.alt = '';
  picture.addEventListener('error', () => picture.replaceWith(personOutline(document, size)),
                           { once: true });
  picture.src = `data:${type};base64,${text}`;
  return picture;
}
