// The published report card of the portal as a PDF made in the browser: one A4 page from the
// report map, with the same words in the same order as the desktop's printed card, in Noto Sans
// (embedded, so every Ghanaian letter is drawn), with the school's logo and the learner's photo.
// Loaded only when a card is asked for (portal-card-files.js asks for its files together).
import { cardFontBytes } from './portal-card-files.js';
import { Face } from './report-card/card-text.js';
import { loadPicture, pictureForPdf } from './report-card/card-images.js';
import { numberText } from './report-card/card-values.js';
import { coverSource, logoBoxSize, pageHeight, pageWidth, paintReportCard, photoFrameSize } from './report-card/card-painter.js';
import { PdfFile } from './report-card/pdf-file.js';
import { TrueTypeFont } from './report-card/true-type-font.js';

export const documentTitle = 'Velmora learner reports';
const documentAuthor = 'Velmora';

let fontsLoading = null;

function loadFonts() {
  if (!fontsLoading) {
    fontsLoading = cardFontBytes()
      .then(({ regular, bold }) => ({ regular: new TrueTypeFont(regular), bold: new TrueTypeFont(bold) }));
    // A failed load is tried again with the next card.
    fontsLoading.catch(() => {
      fontsLoading = null;
    });
  }
  return fontsLoading;
}

const isMap = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);

// The signed address when the map has one (even empty), else the stored one.
function pictureAddress(report, partName, signedKey, storedKey) {
  const row = isMap(report[partName]) ? report[partName] : {};
  const signed = row[signedKey];
  return signed === null || signed === undefined ? row[storedKey] : signed;
}

// The PDF bytes of one A4 report card of the report map.
export async function buildReportCard(report) {
  const map = isMap(report) ? report : {};
  // The fonts come while the pictures are fetched.
  const fontsLoaded = loadFonts();

  // The logo first, then the photo: one fetch is waited for at a time, and an address named
  // twice is fetched once.
  const loaded = new Map();
  const load = async (address) => {
    const key = typeof address === 'string' ? address.trim() : address;
    if (!loaded.has(key)) loaded.set(key, await loadPicture(address));
    return loaded.get(key);
  };
  const logo = await load(pictureAddress(map, 'school', 'logo_signed_url', 'logo_url'));
  const photo = await load(pictureAddress(map, 'student', 'photo_signed_url', 'photo_url'));

  const fonts = await fontsLoaded;
  const pdf = new PdfFile();
  const faces = {
    regular: new Face(fonts.regular, pdf.addFont(fonts.regular)),
    bold: new Face(fonts.bold, pdf.addFont(fonts.bold)),
  };

  const pictures = { logo: null, photo: null };
  if (logo) {
    const fit = Math.min(logoBoxSize.width / logo.width, logoBoxSize.height / logo.height);
    const whole = { x: 0, y: 0, width: logo.width, height: logo.height };
    const image = await pictureForPdf(logo, whole, logo.width * fit, logo.height * fit);
    pictures.logo = { name: pdf.addImage(image), width: logo.width, height: logo.height };
  }
  if (photo) {
    const source = coverSource(photo.width, photo.height, photoFrameSize.width, photoFrameSize.height);
    const image = await pictureForPdf(photo, source, photoFrameSize.width, photoFrameSize.height);
    pictures.photo = { name: pdf.addImage(image), width: source.width, height: source.height };
  }

  const drawing = paintReportCard(map, faces, pictures);
  return pdf.write({
    width: pageWidth,
    height: pageHeight,
    drawing,
    title: documentTitle,
    author: documentAuthor,
    creator: documentAuthor,
    created: new Date(),
  });
}

// "Velmora_<code>_Report.pdf": the learner's code with every character other than ASCII letters,
// digits, "_" and "-" written as "_"; "learner" stands for a missing code.
export function reportCardFileName(report) {
  const student = isMap(report) && isMap(report.student) ? report.student : {};
  const value = student.student_code;
  let code = 'learner';
  if (typeof value === 'string') code = value;
  else if (typeof value === 'number') code = numberText(value, 6);
  let safe = '';
  for (let i = 0; i < code.length; i += 1) safe += /[A-Za-z0-9_-]/.test(code[i]) ? code[i] : '_';
  return `Velmora_${safe}_Report.pdf`;
}

// Offers the PDF with the browser's share sheet where it can share the file, else downloads it.
// Closing the share sheet without choosing is no failure; a share the browser refuses (the tap
// that asked for the card is too long ago) becomes a download.
export async function shareOrDownload(bytes, fileName) {
  const file = new File([bytes], fileName, { type: 'application/pdf' });
  if (typeof navigator.share === 'function' && typeof navigator.canShare === 'function' &&
      navigator.canShare({ files: [file] })) {
    try {
      await navigator.share({ files: [file] });
      return;
    } catch (error) {
      if (error?.name === 'AbortError') return;
      if (error?.name !== 'NotAllowedError') throw error;
    }
  }
  const address = URL.createObjectURL(file);
  try {
    const link = document.createElement('a');
    link.href = address;
    link.download = fileName;
    link.rel = 'noopener';
    link.hidden = true;
    document.body.append(link);
    link.click();
    link.remove();
  } finally {
    // The browser has taken the file once the click is handled; the address is not kept.
    setTimeout(() => URL.revokeObjectURL(address), 60000);
  }
}
