// What is wrong with the layout of a page as it is drawn now, in words: the page wider than the
// screen, something shown past its edge (inside a part that scrolls sideways only that part
// counts), a control lower than 44 px, text cut off, or a word split over two lines (unless it is
// longer than a line) or past the edge. Runs in the page.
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
