// The school's logo and the learner's photo of a card: a "data:image/" address is decoded here,
// without the network; any other http or https address is fetched, given 8 seconds. Only PNG,
// JPEG and WebP pictures of at most 2 MiB are drawn; every failure on the way leaves the picture
// out, and nothing is kept by the browser.

export const maxImageBytes = 2097152;
const fetchLimitMs = 8000;

function kindOf(bytes) {
  const starts = (...values) => values.every((value, i) => bytes[i] === value);
  if (starts(0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a)) return 'image/png';
  if (starts(0xff, 0xd8, 0xff)) return 'image/jpeg';
  if (starts(0x52, 0x49, 0x46, 0x46) && String.fromCharCode(...bytes.subarray(8, 12)) === 'WEBP')
    return 'image/webp';
  return null;
}

function decodedAddress(address) {
  const comma = address.indexOf(',');
  if (comma < 0) return null;
  const data = address.slice(comma + 1);
  if (!/^[A-Za-z0-9+/]*={0,2}$/.test(data) || data.length % 4 === 1) return null;
  try {
    const text = atob(data);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i += 1) bytes[i] = text.charCodeAt(i);
    return bytes;
  } catch {
    return null;
  }
}

// The body of a successful answer, read no further than the size limit.
async function fetched(address) {
  let url;
  try {
    url = new URL(address);
  } catch {
    return null;
  }
  if (url.protocol !== 'https:' && url.protocol !== 'http:') return null;
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), fetchLimitMs);
  try {
    const response = await fetch(url, {
      signal: controller.signal, cache: 'no-store', credentials: 'omit', referrerPolicy: 'no-referrer',
    });
    if (!response.ok || !response.body) return null;
    const chunks = [];
    let size = 0;
    const reader = response.body.getReader();
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      size += value.length;
      if (size > maxImageBytes) {
        controller.abort();
        return null;
      }
      chunks.push(value);
    }
    const bytes = new Uint8Array(size);
    let at = 0;
    for (const chunk of chunks) {
      bytes.set(chunk, at);
      at += chunk.length;
    }
    return bytes;
  } catch {
    return null;
  } finally {
    clearTimeout(timer);
  }
}

// The picture at the address (trimmed text), decoded for drawing, or null.
export async function loadPicture(address) {
  const key = typeof address === 'string' ? address.trim() : typeof address === 'number' ? String(address) : '';
  if (key === '') return null;
  const bytes = key.startsWith('data:image/') ? decodedAddress(key) : await fetched(key);
  if (!bytes || bytes.length === 0 || bytes.length > maxImageBytes) return null;
  const type = kindOf(bytes);
  if (!type || typeof createImageBitmap !== 'function') return null;
  const blob = new Blob([bytes], { type });
  // Turned as the camera says it was held; a browser that knows no such option draws it as stored.
  for (const options of [{ imageOrientation: 'from-image' }, undefined]) {
    try {
      return await createImageBitmap(blob, options);
    } catch {
      // tried again without options, then left out
    }
  }
  return null;
}

function canvasOf(width, height) {
  if (typeof OffscreenCanvas === 'function') return new OffscreenCanvas(width, height);
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  return canvas;
}

function jpegOf(canvas) {
  if (typeof canvas.convertToBlob === 'function')
    return canvas.convertToBlob({ type: 'image/jpeg', quality: 0.92 });
  return new Promise((resolve) => canvas.toBlob(resolve, 'image/jpeg', 0.92));
}

// The part of the picture (source rectangle in its pixels) as the PDF file takes it, at most
// `pixelsPerPoint` pixels to each point of the size it is drawn at: JPEG when every pixel is
// opaque, else its colours with their alpha.
export async function pictureForPdf(picture, source, drawnWidth, drawnHeight, pixelsPerPoint = 4) {
  const fit = Math.min(1, pixelsPerPoint * drawnWidth / source.width, pixelsPerPoint * drawnHeight / source.height);
  const width = Math.max(1, Math.round(source.width * fit));
  const height = Math.max(1, Math.round(source.height * fit));
  const canvas = canvasOf(width, height);
  const context = canvas.getContext('2d');
  context.imageSmoothingQuality = 'high';
  context.drawImage(picture, source.x, source.y, source.width, source.height, 0, 0, width, height);
  const { data } = context.getImageData(0, 0, width, height);
  let opaque = true;
  for (let i = 3; i < data.length; i += 4) {
    if (data[i] !== 255) {
      opaque = false;
      break;
    }
  }
  if (opaque) {
    const blob = await jpegOf(canvas);
    if (blob) return { width, height, jpeg: new Uint8Array(await blob.arrayBuffer()) };
  }
  const rgb = new Uint8Array(width * height * 3);
  const alpha = opaque ? null : new Uint8Array(width * height);
  for (let pixel = 0; pixel < width * height; pixel += 1) {
    const a = data[4 * pixel + 3];
    rgb[3 * pixel] = data[4 * pixel];
    rgb[3 * pixel + 1] = data[4 * pixel + 1];
    rgb[3 * pixel + 2] = data[4 * pixel + 2];
    if (alpha) alpha[pixel] = a;
  }
  return { width, height, rgb, alpha };
}
