// Unpacks gzip files (RFC 1952) holding deflate data (RFC 1951): the card's fonts travel packed.
// Written here so that browsers without DecompressionStream read them too.

const lengthBase = [3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67,
  83, 99, 115, 131, 163, 195, 227, 258];
const lengthExtra = [0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5,
  5, 5, 0];
const distanceBase = [1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385, 513,
  769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577];
const distanceExtra = [0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10,
  11, 11, 12, 12, 13, 13];
const codeLengthOrder = [16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15];

const broken = () => new Error('the packed file is damaged');

// A canonical Huffman code from its code lengths: counts per length and symbols in code order.
function huffman(lengths) {
  const counts = new Uint16Array(16);
  for (const length of lengths) counts[length] += 1;
  counts[0] = 0;
  const offsets = new Uint16Array(16);
  for (let length = 1; length < 16; length += 1) offsets[length] = offsets[length - 1] + counts[length - 1];
  const symbols = new Uint16Array(lengths.length);
  lengths.forEach((length, symbol) => {
    if (length !== 0) symbols[offsets[length]++] = symbol;
  });
  return { counts, symbols };
}

const fixedLiterals = huffman([...Array(288)].map((_, i) => (i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8)));
const fixedDistances = huffman(Array(30).fill(5));

class BitReader {
  constructor(bytes, at) {
    this.bytes = bytes;
    this.at = at;
    this.bit = 0;
  }

  bits(count) {
    let value = 0;
    for (let i = 0; i < count; i += 1) {
      if (this.at >= this.bytes.length) throw broken();
      value |= ((this.bytes[this.at] >> this.bit) & 1) << i;
      this.bit += 1;
      if (this.bit === 8) {
        this.bit = 0;
        this.at += 1;
      }
    }
    return value;
  }

  symbol({ counts, symbols }) {
    let code = 0;
    let first = 0;
    let index = 0;
    for (let length = 1; length < 16; length += 1) {
      code |= this.bits(1);
      const count = counts[length];
      if (code - first < count) return symbols[index + code - first];
      index += count;
      first = (first + count) << 1;
      code <<= 1;
    }
    throw broken();
  }
}

class Output {
  constructor(size) {
    this.bytes = new Uint8Array(Math.max(size, 1024));
    this.length = 0;
  }

  room(count) {
    if (this.length + count <= this.bytes.length) return;
    const grown = new Uint8Array(Math.max(this.bytes.length * 2, this.length + count));
    grown.set(this.bytes.subarray(0, this.length));
    this.bytes = grown;
  }

  push(byte) {
    this.room(1);
    this.bytes[this.length++] = byte;
  }

  copy(distance, length) {
    if (distance > this.length) throw broken();
    this.room(length);
    for (let i = 0; i < length; i += 1) {
      this.bytes[this.length] = this.bytes[this.length - distance];
      this.length += 1;
    }
  }
}

function dynamicCodes(reader) {
  const literalCount = reader.bits(5) + 257;
  const distanceCount = reader.bits(5) + 1;
  const lengthCount = reader.bits(4) + 4;
  const codeLengths = Array(19).fill(0);
  for (let i = 0; i < lengthCount; i += 1) codeLengths[codeLengthOrder[i]] = reader.bits(3);
  const codeLengthCode = huffman(codeLengths);
  const lengths = [];
  while (lengths.length < literalCount + distanceCount) {
    const symbol = reader.symbol(codeLengthCode);
    if (symbol < 16) {
      lengths.push(symbol);
    } else if (symbol === 16) {
      if (lengths.length === 0) throw broken();
      const last = lengths[lengths.length - 1];
      for (let n = 3 + reader.bits(2); n > 0; n -= 1) lengths.push(last);
    } else {
      for (let n = symbol === 17 ? 3 + reader.bits(3) : 11 + reader.bits(7); n > 0; n -= 1) lengths.push(0);
    }
  }
  if (lengths.length !== literalCount + distanceCount) throw broken();
  return [huffman(lengths.slice(0, literalCount)), huffman(lengths.slice(literalCount))];
}

// The bytes of raw deflate data that starts at offset.
function inflateRaw(bytes, offset, sizeHint) {
  const reader = new BitReader(bytes, offset);
  const out = new Output(sizeHint);
  let last = 0;
  while (!last) {
    last = reader.bits(1);
    const type = reader.bits(2);
    if (type === 0) {
      if (reader.bit !== 0) {
        reader.bit = 0;
        reader.at += 1;
      }
      if (reader.at + 4 > bytes.length) throw broken();
      const length = bytes[reader.at] | (bytes[reader.at + 1] << 8);
      reader.at += 4;
      if (reader.at + length > bytes.length) throw broken();
      out.room(length);
      out.bytes.set(bytes.subarray(reader.at, reader.at + length), out.length);
      out.length += length;
      reader.at += length;
      continue;
    }
    if (type === 3) throw broken();
    const [literals, distances] = type === 1 ? [fixedLiterals, fixedDistances] : dynamicCodes(reader);
    for (;;) {
      const symbol = reader.symbol(literals);
      if (symbol < 256) {
        out.push(symbol);
        continue;
      }
      if (symbol === 256) break;
      const lengthCode = symbol - 257;
      if (lengthCode >= lengthBase.length) throw broken();
      const length = lengthBase[lengthCode] + reader.bits(lengthExtra[lengthCode]);
      const distanceCode = reader.symbol(distances);
      if (distanceCode >= distanceBase.length) throw broken();
      out.copy(distanceBase[distanceCode] + reader.bits(distanceExtra[distanceCode]), length);
    }
  }
  return out.bytes.slice(0, out.length);
}

// The content of a gzip file.
export function gunzip(bytes) {
  if (bytes.length < 18 || bytes[0] !== 0x1f || bytes[1] !== 0x8b || bytes[2] !== 8) throw broken();
  const flags = bytes[3];
  let at = 10;
  if (flags & 4) at += 2 + (bytes[at] | (bytes[at + 1] << 8));
  for (const flag of [8, 16]) {
    if (!(flags & flag)) continue;
    while (at < bytes.length && bytes[at] !== 0) at += 1;
    at += 1;
  }
  if (flags & 2) at += 2;
  const end = bytes.length;
  const size = (bytes[end - 4] | (bytes[end - 3] << 8) | (bytes[end - 2] << 16) | (bytes[end - 1] << 24)) >>> 0;
  const content = inflateRaw(bytes, at, size);
  if (content.length !== size) throw broken();
  return content;
}
