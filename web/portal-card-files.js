// The report card's files, asked for all at once when a card is: its modules side by side rather
// than one level of imports after another, and its fonts at once rather than after the modules have
// run, while the report itself is read. The fonts are the site's, cut to the characters a card can
// hold when the site is made, and travel packed by HTTP.
export const cardFonts = {
  regular: new URL('./fonts/NotoSans-Regular.ttf', import.meta.url),
  bold: new URL('./fonts/NotoSans-Bold.ttf', import.meta.url),
};

const cardModules = ['portal-report-card.js', 'report-card/card-images.js', 'report-card/card-painter.js',
  'report-card/card-text.js', 'report-card/card-values.js', 'report-card/pdf-file.js',
  'report-card/true-type-font.js'];

let announced = false;

function announce(rel, address, as = null) {
  const link = document.createElement('link');
  link.rel = rel;
  if (as) {
    link.as = as;
    // As the card module fetches it, so that its fetch takes this one's answer.
    link.crossOrigin = 'anonymous';
  }
  link.href = address;
  document.head.append(link);
}

// The card module (a promise), with all of the card's files on their way.
export function loadReportCard() {
  if (!announced) {
    announced = true;
    for (const font of Object.values(cardFonts)) announce('preload', font.href, 'fetch');
    for (const file of cardModules) announce('modulepreload', new URL(`./${file}`, import.meta.url).href);
  }
  return import('./portal-report-card.js');
}
