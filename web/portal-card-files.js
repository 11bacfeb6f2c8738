// The report card's files, asked for all at once when a card is: its modules side by side rather
// than one level of imports after another, and its fonts at once rather than after the modules have
// run, while the report itself is read. The fonts are the site's, cut to the characters a card can
// hold when the site is made, and travel packed by HTTP. A file that could not be had (the network
// gone) is a failed connection, and is asked for afresh with the next card: nothing remembers the
// failure.
import { NetworkError } from './backend-request.js';

export const cardFonts = {
  regular: new URL('./fonts/NotoSans-Regular.ttf', import.meta.url),
  bold: new URL('./fonts/NotoSans-Bold.ttf', import.meta.url),
};

const cardModules = ['portal-report-card.js', 'report-card/card-images.js', 'report-card/card-painter.js',
  'report-card/card-text.js', 'report-card/card-values.js', 'report-card/font-layout.js',
  'report-card/pdf-file.js', 'report-card/true-type-font.js'];

const lostConnection = () => new NetworkError('The network connection failed.');

let announced = false;
let fonts = null;

async function fontBytes(url) {
  let response;
  try {
    response = await fetch(url);
  } catch {
    throw lostConnection();
  }
  if (!response.ok) throw new Error(`The report card's font could not be loaded (${response.status}).`);
  try {
    return new Uint8Array(await response.arrayBuffer());
  } catch {
    throw lostConnection();
  }
}

// The bytes of the card's fonts (a promise of { regular, bold }), fetched once. They are fetched
// here rather than announced to the browser: a preload that failed would answer the next fetch of
// its file with its failure.
export function cardFontBytes() {
  if (!fonts) {
    fonts = Promise.all([fontBytes(cardFonts.regular), fontBytes(cardFonts.bold)])
      .then(([regular, bold]) => ({ regular, bold }));
    fonts.catch(() => {
      fonts = null;
    });
  }
  return fonts;
}

// The card module (a promise), with all of the card's files on their way; `load` imports a module
// of the site by its name, afresh after a failure.
export function loadReportCard(load) {
  if (!announced) {
    announced = true;
    for (const file of cardModules) {
      const link = document.createElement('link');
      link.rel = 'modulepreload';
      link.href = new URL(`./${file}`, import.meta.url).href;
      document.head.append(link);
    }
  }
  cardFontBytes().catch(() => {});
  return load('portal-report-card.js').catch((error) => {
    // Announced again with the next card. A module that did not arrive fails as a TypeError.
    announced = false;
    throw error instanceof TypeError ? lostConnection() : error;
  });
}
