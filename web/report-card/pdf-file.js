// A PDF file of one page: its drawing, the TrueType fonts its text is set in (embedded with only
// the glyphs it uses, and a map back to the characters so that the text can be searched and
// copied), its pictures, and the document information (title, author, creator, time).

const encoder = new TextEncoder();

function bytesOf(text) {
  return encoder.encode(text);
}

// Deflated bytes (zlib format, as the PDF's FlateDecode reads them), or null where the browser
// cannot deflate: the stream is then written as it is.
async function deflated(bytes) {
  if (typeof CompressionStream !== 'function') return null;
  const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

const hex4 = (value) => value.toString(16).toUpperCase().padStart(4, '0');

// A PDF text string of any characters: UTF-16BE after its byte order mark, in hexadecimal.
export function textString(text) {
  let hex = '<FEFF';
  for (let i = 0; i < text.length; i += 1) hex += hex4(text.charCodeAt(i));
  return `${hex}>`;
}

// A PDF number: at most four decimals, no exponent.
export function num(value) {
  const rounded = Math.round(value * 10000) / 10000;
  return Object.is(rounded, -0) ? '0' : String(rounded);
}

// The glyphs of a font as codes of its own: each glyph, with the text it stands for, gets a code
// of the document's font in the order first used, so that every glyph (also the missing glyph of a
// character the font does not draw, and a glyph put in a character's place) maps back to its text.
class PdfFont {
  constructor(name, font) {
    this.name = name;
    this.font = font;
    this.codes = new Map(); // glyph and text -> code
    this.characters = [null]; // code -> { glyph, text }; code 0 is unused
  }

  codeOf(glyph, text) {
    const key = `${glyph} ${text}`;
    let code = this.codes.get(key);
    if (code === undefined) {
      code = this.characters.length;
      if (code > 0xffff) throw new Error('too many glyphs for one font');
      this.codes.set(key, code);
      this.characters.push({ glyph, text });
    }
    return code;
  }

  // The operators that show the glyphs ({ glyph, text, dx, dy }, offsets in font units) at the
  // font's size from where the pen stands: a glyph drawn away from the pen (a mark on its letter)
  // is moved there, and the pen put back after it.
  show(glyphs, size) {
    const perMille = 1000 / this.font.unitsPerEm;
    const parts = [];
    let run = '';
    for (const { glyph, text, dx, dy } of glyphs) {
      const code = hex4(this.codeOf(glyph, text));
      if (dx === 0 && dy === 0) {
        run += code;
        continue;
      }
      if (run !== '') parts.push(`<${run}> Tj`);
      run = '';
      parts.push(`${num(dy * size / this.font.unitsPerEm)} Ts ` +
                 `[${num(-dx * perMille)} <${code}> ${num(dx * perMille)}] TJ 0 Ts`);
    }
    if (run !== '' || parts.length === 0) parts.push(`<${run}> Tj`);
    return parts.join(' ');
  }
}

export class PdfFile {
  constructor() {
    this.fonts = [];
    this.images = [];
  }

  addFont(font) {
    const added = new PdfFont(`F${this.fonts.length + 1}`, font);
    this.fonts.push(added);
    return added;
  }

  // A picture: { width, height } in pixels with either `jpeg` (the JPEG file's bytes, three
  // colour components) or `rgb` (three bytes a pixel) and, when not every pixel is opaque,
  // `alpha` (one byte a pixel). Answers its name for the drawing.
  addImage(image) {
    const name = `Im${this.images.length + 1}`;
    this.images.push({ name, ...image });
    return name;
  }

  // The file's bytes: an A4 page (width x height points) with the drawing, described by title,
  // author and creator, made at the given time.
  async write({ width, height, drawing, title, author, creator, created }) {
    const objects = []; // index + 1 is the object number
    const reserve = () => {
      objects.push(null);
      return objects.length;
    };
    const put = (number, body) => {
      objects[number - 1] = typeof body === 'string' ? bytesOf(body) : body;
    };
    // A stream object: deflated unless told not to, or already encoded with the filter given.
    const stream = async (number, dictionary, data, { compress = true, filter = null } = {}) => {
      const packed = compress && !filter ? await deflated(data) : null;
      const content = packed ?? data;
      const used = filter ?? (packed ? 'FlateDecode' : null);
      const head = bytesOf(`<<${dictionary}${used ? ` /Filter /${used}` : ''} /Length ${content.length}>>\nstream\n`);
      const tail = bytesOf('\nendstream');
      const body = new Uint8Array(head.length + content.length + tail.length);
      body.set(head);
      body.set(content, head.length);
      body.set(tail, head.length + content.length);
      put(number, body);
    };

    const catalog = reserve();
    const pages = reserve();
    const page = reserve();
    const contents = reserve();
    const information = reserve();
    const metadata = reserve();

    const fontEntries = [];
    for (const font of this.fonts) fontEntries.push(`/${font.name} ${await this.writeFont(font, reserve, put, stream)} 0 R`);
    const imageEntries = [];
    for (const image of this.images) imageEntries.push(`/${image.name} ${await writeImage(image, reserve, stream)} 0 R`);

    put(catalog, `<</Type /Catalog /Pages ${pages} 0 R /Metadata ${metadata} 0 R>>`);
    put(pages, `<</Type /Pages /Kids [${page} 0 R] /Count 1>>`);
    put(page, `<</Type /Page /Parent ${pages} 0 R /MediaBox [0 0 ${num(width)} ${num(height)}] ` +
              `/Resources <</Font <<${fontEntries.join(' ')}>> /XObject <<${imageEntries.join(' ')}>> ` +
              `/ProcSet [/PDF /Text /ImageB /ImageC]>> /Contents ${contents} 0 R>>`);
    await stream(contents, '', bytesOf(drawing));
    const stamp = created.toISOString().replace(/[-:T]/g, '').slice(0, 14);
    put(information, `<</Title ${textString(title)} /Author ${textString(author)} ` +
                     `/Creator ${textString(creator)} /CreationDate (D:${stamp}Z)>>`);
    await stream(metadata, ' /Type /Metadata /Subtype /XML',
                 bytesOf(xmpPacket(title, author, creator)), { compress: false });

    // The comment of four bytes above 127 marks the file as binary.
    const parts = [new Uint8Array([...bytesOf('%PDF-1.4\n%'), 0xe2, 0xe3, 0xcf, 0xd3, 0x0a])];
    let offset = parts[0].length;
    const offsets = [];
    objects.forEach((body, index) => {
      const head = bytesOf(`${index + 1} 0 obj\n`);
      const tail = bytesOf('\nendobj\n');
      offsets.push(offset);
      parts.push(head, body, tail);
      offset += head.length + body.length + tail.length;
    });
    let table = `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
    for (const at of offsets) table += `${String(at).padStart(10, '0')} 00000 n \n`;
    table += `trailer\n<</Size ${objects.length + 1} /Root ${catalog} 0 R /Info ${information} 0 R>>\n` +
             `startxref\n${offset}\n%%EOF\n`;
    parts.push(bytesOf(table));
    const file = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
    let at = 0;
    for (const part of parts) {
      file.set(part, at);
      at += part.length;
    }
    return file;
  }

  // A Type 0 font over a TrueType descendant whose codes (CIDs) the font's own map turns into
  // glyphs, with only the glyphs used embedded and a map of each code back to its character.
  async writeFont(pdfFont, reserve, put, stream) {
    const { font } = pdfFont;
    const type0 = reserve();
    const descendant = reserve();
    const descriptor = reserve();
    const program = reserve();
    const toUnicode = reserve();
    const glyphMap = reserve();

    const glyphs = pdfFont.characters.map((character) => (character === null ? 0 : character.glyph));
    const subset = font.subset(new Set(glyphs));
    const scale = 1000 / font.unitsPerEm;
    // A subset's name begins with six capitals that tell it from the whole font and other subsets.
    let tag = '';
    let seed = glyphs.reduce((sum, glyph, code) => (sum * 31 + glyph * 7 + code) % 308915776, 17);
    for (let i = 0; i < 6; i += 1) {
      tag += String.fromCharCode(65 + (seed % 26));
      seed = Math.floor(seed / 26);
    }
    const baseName = `${tag}+${font.postScriptName.replace(/[^A-Za-z0-9-]/g, '')}`;

    const widths = glyphs.slice(1).map((glyph) => num(font.advanceOf(glyph) * scale)).join(' ');
    const gidBytes = new Uint8Array(2 * glyphs.length);
    glyphs.forEach((glyph, code) => {
      gidBytes[2 * code] = glyph >> 8;
      gidBytes[2 * code + 1] = glyph & 0xff;
    });
    const [xMin, yMin, xMax, yMax] = font.boundingBox.map((value) => num(value * scale));
    const flags = 4; // symbolic: the font's own glyphs, by code
    put(type0, `<</Type /Font /Subtype /Type0 /BaseFont /${baseName} /Encoding /Identity-H ` +
               `/DescendantFonts [${descendant} 0 R] /ToUnicode ${toUnicode} 0 R>>`);
    put(descendant, `<</Type /Font /Subtype /CIDFontType2 /BaseFont /${baseName} ` +
                    '/CIDSystemInfo <</Registry (Adobe) /Ordering (Identity) /Supplement 0>> ' +
                    `/FontDescriptor ${descriptor} 0 R /DW 0 /W [1 [${widths}]] ` +
                    `/CIDToGIDMap ${glyphMap} 0 R>>`);
    put(descriptor, `<</Type /FontDescriptor /FontName /${baseName} /Flags ${flags} ` +
                    `/FontBBox [${xMin} ${yMin} ${xMax} ${yMax}] /ItalicAngle ${num(font.italicAngle)} ` +
                    `/Ascent ${num(font.ascender * scale)} /Descent ${num(font.descender * scale)} ` +
                    `/CapHeight ${num(font.capHeight * scale)} /StemV ${font.weight >= 600 ? 120 : 80} ` +
                    `/FontFile2 ${program} 0 R>>`);
    await stream(program, ` /Length1 ${subset.length}`, subset);
    await stream(glyphMap, '', gidBytes);
    await stream(toUnicode, '', bytesOf(unicodeMap(pdfFont.characters)));
    return type0;
  }
}

// The CMap that turns each code of a font back into its text (UTF-16BE).
function unicodeMap(characters) {
  const entries = [];
  characters.forEach((character, code) => {
    if (character === null) return;
    const units = character.text;
    let target = '';
    for (let i = 0; i < units.length; i += 1) target += hex4(units.charCodeAt(i));
    entries.push(`<${hex4(code)}> <${target}>`);
  });
  let ranges = '';
  for (let i = 0; i < entries.length; i += 100) {
    const part = entries.slice(i, i + 100);
    ranges += `${part.length} beginbfchar\n${part.join('\n')}\nendbfchar\n`;
  }
  return '/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n' +
         '/CIDSystemInfo <</Registry (Adobe) /Ordering (UCS) /Supplement 0>> def\n' +
         '/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n' +
         '1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n' + ranges +
         'endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n';
}

async function writeImage(image, reserve, stream) {
  const object = reserve();
  const mask = image.alpha ? reserve() : 0;
  const size = `/Type /XObject /Subtype /Image /Width ${image.width} /Height ${image.height} ` +
               '/BitsPerComponent 8';
  if (mask) await stream(mask, ` ${size} /ColorSpace /DeviceGray`, image.alpha);
  const masked = mask ? ` /SMask ${mask} 0 R` : '';
  if (image.jpeg) {
    await stream(object, ` ${size} /ColorSpace /DeviceRGB${masked}`, image.jpeg, { filter: 'DCTDecode' });
  } else {
    await stream(object, ` ${size} /ColorSpace /DeviceRGB${masked}`, image.rgb);
  }
  return object;
}

const escapeXml = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

// The XMP packet that names the title, the author and the creating tool.
function xmpPacket(title, author, creator) {
  return '<?xpacket begin="\ufeff" id="W5M0MpCehiHzreSzNTczkc9d"?>' +
    '<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">' +
    '<rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:xmp="http://ns.adobe.com/xap/1.0/">' +
    `<dc:title><rdf:Alt><rdf:li xml:lang="x-default">${escapeXml(title)}</rdf:li></rdf:Alt></dc:title>` +
    `<dc:creator><rdf:Seq><rdf:li>${escapeXml(author)}</rdf:li></rdf:Seq></dc:creator>` +
    `<xmp:CreatorTool>${escapeXml(creator)}</xmp:CreatorTool>` +
    '</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end="w"?>';
}
