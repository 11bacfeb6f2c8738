// What is wrong with the layout of a page as it is drawn now, in words: the page wider than the
// screen, something shown past its edge (inside a part that scrolls sideways only that part
// counts), a control lower than 44 px, text cut off (at a side or at the foot), or a word split
// over two lines (unless it is longer than a line) or past the edge. Runs in the page.
export function layoutProblems(rootSelector) {
  const problems = [];
  const width = document.documentElement.clientWidth;
  const root = document.querySelector(rootSelector);
  const shown = (element) => element.getClientRects().length > 0 &&
                             getComputedStyle(element).visibility !== 'hidden';
  const name = (element) => `${element.tagName.toLowerCase()}.${element.className?.baseVal ?? element.className} ` +
                            `"${element.textContent.trim().slice(0, 40)}"`;
  const scrolled = (element) => element.parentElement?.closest('.sideways') !== null;
  if (document.documentElement.scrollWidth > width)
    problems.push(`the page is ${document.documentElement.scrollWidth} px wide`);
  const elements = [...root.querySelectorAll('*'), ...document.querySelectorAll('dialog[open] *')];
  for (const element of elements) {
    if (!shown(element)) continue;
    const box = element.getBoundingClientRect();
    if (!scrolled(element) && (box.left < -0.5 || box.right > width + 0.5))
      problems.push(`${name(element)} reaches past the edge`);
    if (element.matches('button, input, select') && box.height < 44)
      problems.push(`${name(element)} is ${box.height} px high`);
    if (!element.matches('.sideways, select, input') && element.scrollWidth > element.clientWidth + 1 &&
        getComputedStyle(element).overflowX !== 'visible')
      problems.push(`${name(element)} cuts its text`);
    if (!element.matches('select, input, textarea') && element.scrollHeight > element.clientHeight + 1 &&
        ['hidden', 'clip'].includes(getComputedStyle(element).overflowY))
      problems.push(`${name(element)} cuts its foot`);
  }
  const texts = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  for (let text = texts.nextNode(); text; text = texts.nextNode()) {
    const holder = text.parentElement;
    if (!shown(holder) || holder.closest('select, .sideways')) continue;
    for (const word of text.data.matchAll(/\S+/g)) {
      const range = document.createRange();
      range.setStart(text, word.index);
      range.setEnd(text, word.index + word[0].length);
      const boxes = [...range.getClientRects()].filter((box) => box.width > 0);
      // A word longer than a whole line may break, inside the screen.
      const longer = boxes.reduce((sum, box) => sum + box.width, 0) > holder.clientWidth;
      if ((boxes.length !== 1 && !longer) ||
          boxes.some((box) => box.left < -0.5 || box.right > width + 0.5))
        problems.push(`the word "${word[0]}" is not whole`);
    }
  }
  return problems;
}

// Whether the element lies wholly inside the screen's height now.
export async function inView(page, locator) {
  const box = await locator.boundingBox();
  const height = page.viewportSize().height;
  return box !== null && box.y >= -0.5 && box.y + box.height <= height + 0.5;
}

// The share of a table's columns, by heading, that lie wholly in view in the part that scrolls it
// sideways, as it is scrolled now; and whether each heading's words are whole. Runs in the page.
export function columnsInView(scrollerSelector) {
  const scroller = document.querySelector(scrollerSelector);
  const view = scroller.getBoundingClientRect();
  return [...scroller.querySelectorAll('th')].map((heading) => {
    const box = heading.getBoundingClientRect();
    const words = [...heading.querySelectorAll('.word')];
    return {
      heading: heading.textContent,
      inView: box.left >= view.left - 0.5 && box.right <= view.right + 0.5,
      wordsWhole: words.every((word) => word.getClientRects().length === 1 &&
                                        word.scrollWidth <= word.clientWidth + 1),
    };
  });
}

// Whether the shade that says more columns wait past an edge of the sideways part is shown, at
// the start and at the end. Runs in the page.
export function shadedEdges(frameSelector) {
  const frame = document.querySelector(frameSelector);
  const shown = (side) => Number(getComputedStyle(frame, side).opacity) > 0.5;
  return { start: shown('::before'), end: shown('::after') };
}

// The device pixels, around and on the control, whose colour changes between the page as drawn
// (`before`, `after`: PNG screenshots of the same area) with a contrast of at least 3:1: the
// focus ring a person sees. Runs in the page.
export async function ringPixels([before, after]) {
  const pixels = async (png) => {
    const image = new Image();
    image.src = `data:image/png;base64,${png}`;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    return context.getImageData(0, 0, image.width, image.height).data;
  };
  const luminance = (data, at) => {
    const linear = (value) => {
      const channel = value / 255;
      return channel <= 0.04045 ? channel / 12.92 : ((channel + 0.055) / 1.055) ** 2.4;
    };
    return 0.2126 * linear(data[at]) + 0.7152 * linear(data[at + 1]) + 0.0722 * linear(data[at + 2]);
  };
  const [one, two] = await Promise.all([pixels(before), pixels(after)]);
  let changed = 0;
  for (let at = 0; at < one.length; at += 4) {
    const [light, dark] = [luminance(one, at), luminance(two, at)].sort((a, b) => b - a);
    if ((light + 0.05) / (dark + 0.05) >= 3) changed += 1;
  }
  return changed;
}
