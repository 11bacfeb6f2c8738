// The portal pages' building blocks: elements whose words are set as text (never as markup),
// buttons, icons, the application's icon, a card, a progress ring and the snack bar.
const svgNamespace = 'http://www.w3.org/2000/svg';

// Material icon outlines on a 24-unit square.
const iconPaths = {
  refresh: 'M17.65 6.35A7.958 7.958 0 0 0 12 4c-4.42 0-7.99 3.58-7.99 8s3.57 8 7.99 8c3.73 0 6.84-2.55 7.73-6h-2.08A5.99 5.99 0 0 1 12 18c-3.31 0-6-2.69-6-6s2.69-6 6-6c1.66 0 3.14.69 4.22 1.78L13 11h7V4l-2.35 2.35z',
  logout: 'M17 7l-1.41 1.41L18.17 11H8v2h10.17l-2.58 2.58L17 17l5-5zM4 5h8V3H4c-1.1 0-2 .9-2 2v14c0 1.1.9 2 2 2h8v-2H4V5z',
  insights: 'M21 8c-1.45 0-2.26 1.44-1.93 2.51l-3.55 3.56c-.3-.09-.74-.09-1.04 0l-2.55-2.55C12.27 10.45 11.46 9 10 9c-1.45 0-2.27 1.44-1.93 2.52l-4.56 4.55C2.44 15.74 1 16.55 1 18c0 1.1.9 2 2 2 1.45 0 2.26-1.44 1.93-2.51l4.55-4.56c.3.09.74.09 1.04 0l2.55 2.55C12.73 16.55 13.54 18 15 18c1.45 0 2.27-1.44 1.93-2.52l3.56-3.55c1.07.33 2.51-.48 2.51-1.93 0-1.1-.9-2-2-2zM15 9l.94-2.07L18 6l-2.06-.93L15 3l-.92 2.07L12 6l2.08.93zM3.5 11 4 9l2-.5L4 8l-.5-2L3 8l-2 .5L3 9z',
  menuBook: 'M21 5c-1.11-.35-2.33-.5-3.5-.5-1.95 0-4.05.4-5.5 1.5-1.45-1.1-3.55-1.5-5.5-1.5S2.45 4.9 1 6v14.65c0 .25.25.5.5.5.1 0 .15-.05.25-.05C3.1 20.45 5.05 20 6.5 20c1.95 0 4.05.4 5.5 1.5 1.35-.85 3.8-1.5 5.5-1.5 1.65 0 3.35.3 4.75 1.05.1.05.15.05.25.05.25 0 .5-.25.5-.5V6c-.6-.45-1.25-.75-2-1zm0 13.5c-1.1-.35-2.3-.5-3.5-.5-1.7 0-4.15.65-5.5 1.5V8c1.35-.85 3.8-1.5 5.5-1.5 1.2 0 2.4.15 3.5.5v11.5z',
  eventAvailable: 'M16.53 11.06 15.47 10l-4.88 4.88-2.12-2.12-1.06 1.06L10.59 17l5.94-5.94zM19 3h-1V1h-2v2H8V1H6v2H5c-1.11 0-1.99.9-1.99 2L3 19a2 2 0 0 0 2 2h14c1.1 0 2-.9 2-2V5c0-1.1-.9-2-2-2zm0 16H5V8h14v11z',
  class: 'M18 2H6c-1.1 0-2 .9-2 2v16c0 1.1.9 2 2 2h12c1.1 0 2-.9 2-2V4c0-1.1-.9-2-2-2zM6 4h5v8l-2.5-1.5L6 12V4z',
  download: 'M19 9h-4V3H9v6H5l7 7 7-7zM5 18v2h14v-2H5z',
  lock: 'M18 8h-1V6c0-2.76-2.24-5-5-5S7 3.24 7 6v2H6c-1.1 0-2 .9-2 2v10c0 1.1.9 2 2 2h12c1.1 0 2-.9 2-2V10c0-1.1-.9-2-2-2zm-6 9c-1.1 0-2-.9-2-2s.9-2 2-2 2 .9 2 2-.9 2-2 2zm3.1-9H8.9V6c0-1.71 1.39-3.1 3.1-3.1 1.71 0 3.1 1.39 3.1 3.1v2z',
  bell: 'M7.58 4.08 6.15 2.65C3.75 4.48 2.17 7.3 2.03 10.5h2a8.445 8.445 0 0 1 3.55-6.42zm12.39 6.42h2c-.15-3.2-1.73-6.02-4.12-7.85l-1.42 1.43a8.495 8.495 0 0 1 3.54 6.42zM18 11c0-3.07-1.64-5.64-4.5-6.32V4c0-.83-.67-1.5-1.5-1.5s-1.5.67-1.5 1.5v.68C7.63 5.36 6 7.92 6 11v5l-2 2v1h16v-1l-2-2v-5zm-2 6H8v-6c0-2.48 1.51-4.5 4-4.5s4 2.02 4 4.5v6zm-4 5c1.1 0 2-.9 2-2h-4c0 1.1.9 2 2 2z',
  mailRead: 'M12 19c0-3.87 3.13-7 7-7 1.08 0 2.09.25 3 .68V6c0-1.1-.9-2-2-2H4c-1.1 0-2 .9-2 2v12c0 1.1.9 2 2 2h8.08c-.05-.33-.08-.66-.08-1zM4 6l8 5 8-5v2l-8 5-8-5V6zm13.34 16-3.54-3.54 1.41-1.41 2.12 2.12 4.24-4.24L23 16.34 17.34 22z',
  visibility: 'M12 4.5C7 4.5 2.73 7.61 1 12c1.73 4.39 6 7.5 11 7.5s9.27-3.11 11-7.5c-1.73-4.39-6-7.5-11-7.5zM12 17c-2.76 0-5-2.24-5-5s2.24-5 5-5 5 2.24 5 5-2.24 5-5 5zm0-8c-1.66 0-3 1.34-3 3s1.34 3 3 3 3-1.34 3-3-1.34-3-3-3z',
  visibilityOff: 'M12 7c2.76 0 5 2.24 5 5 0 .65-.13 1.26-.36 1.83l2.92 2.92c1.51-1.26 2.7-2.89 3.43-4.75-1.73-4.39-6-7.5-11-7.5-1.4 0-2.74.25-3.98.7l2.16 2.16C10.74 7.13 11.35 7 12 7zM2 4.27l2.28 2.28.46.46A11.804 11.804 0 0 0 1 12c1.73 4.39 6 7.5 11 7.5 1.55 0 3.03-.3 4.38-.84l.42.42L19.73 22 21 20.73 3.27 3 2 4.27zM7.53 9.8l1.55 1.55c-.05.21-.08.43-.08.65 0 1.66 1.34 3 3 3 .22 0 .44-.03.65-.08l1.55 1.55c-.67.33-1.41.53-2.2.53-2.76 0-5-2.24-5-5 0-.79.2-1.53.53-2.2zm4.31-.78 3.15 3.15.02-.16c0-1.66-1.34-3-3-3l-.17.01z',
  shield: 'M12 2 4 5v6.09c0 5.05 3.41 9.76 8 10.91 4.59-1.15 8-5.86 8-10.91V5l-8-3z',
  person: 'M12 12c2.21 0 4-1.79 4-4s-1.79-4-4-4-4 1.79-4 4 1.79 4 4 4zm0 2c-2.67 0-8 1.34-8 4v2h16v-2c0-2.66-5.33-4-8-4z',
  lockReset: 'M13 3a9 9 0 0 0-9 9H1l3.89 3.89.07.14L9 12H6c0-3.87 3.13-7 7-7s7 3.13 7 7-3.13 7-7 7c-1.93 0-3.68-.79-4.94-2.06l-1.42 1.42A8.954 8.954 0 0 0 13 21a9 9 0 0 0 0-18zm2 8v-1c0-1.1-.9-2-2-2s-2 .9-2 2v1c-.55 0-1 .45-1 1v3c0 .55.45 1 1 1h4c.55 0 1-.45 1-1v-3c0-.55-.45-1-1-1zm-1 0h-2v-1c0-.55.45-1 1-1s1 .45 1 1v1z',
};

// Sets the element's text with each word whole: a word moves to the next line as a unit (a name
// such as "Agyeman-Badu" is not split at its hyphen) and breaks only when it is longer than a
// whole line.
export function setText(element, text) {
  element.replaceChildren();
  for (const [piece] of String(text).matchAll(/\s+|\S+/g)) {
    if (/^\s/.test(piece)) {
      element.append(piece);
    } else {
      const word = element.ownerDocument.createElement('span');
      word.className = 'word';
      word.textContent = piece;
      element.append(word);
    }
  }
  return element;
}

// An element with the classes and, when given, its text.
export function el(tag, className, text) {
  const made = document.createElement(tag);
  if (className) made.className = className;
  if (text !== undefined) setText(made, text);
  return made;
}

export function icon(name, className = 'icon') {
  const svg = document.createElementNS(svgNamespace, 'svg');
  svg.setAttribute('class', className);
  svg.setAttribute('viewBox', '0 0 24 24');
  svg.setAttribute('aria-hidden', 'true');
  svg.dataset.icon = name;
  const path = document.createElementNS(svgNamespace, 'path');
  path.setAttribute('d', iconPaths[name]);
  svg.append(path);
  return svg;
}

// A button of the kind ("" filled, "outlined", "text") with its label and, when named, an icon.
export function button(label, kind = '', iconName = null) {
  const made = el('button', `button ${kind}`.trim());
  made.type = 'button';
  setLabel(made, label, iconName);
  return made;
}

export function setLabel(target, label, iconName = null) {
  target.replaceChildren();
  if (iconName) target.append(icon(iconName));
  target.append(el('span', 'button-label', label));
}

// A round button that shows only an icon; its name is read out and shown as its tooltip.
export function iconButton(name, iconName) {
  const made = el('button', 'icon-button');
  made.type = 'button';
  made.title = name;
  made.setAttribute('aria-label', name);
  made.append(icon(iconName));
  return made;
}

// Velmora's application icon: a blue tile with a V over an open book and a sun.
export function appIcon(className = 'app-icon') {
  const svg = document.createElementNS(svgNamespace, 'svg');
  svg.setAttribute('class', className);
  svg.setAttribute('viewBox', '0 0 64 64');
  svg.setAttribute('aria-hidden', 'true');
  const part = (tag, attributes) => {
    const made = document.createElementNS(svgNamespace, tag);
    for (const [key, value] of Object.entries(attributes)) made.setAttribute(key, value);
    return made;
  };
  const gradient = part('linearGradient', { id: 'app-icon-tile', x1: '0', y1: '0', x2: '1', y2: '1' });
  gradient.append(part('stop', { offset: '0', class: 'app-icon-deep' }),
                  part('stop', { offset: '1', class: 'app-icon-light' }));
  const defs = part('defs', {});
  defs.append(gradient);
  svg.append(defs,
             part('rect', { x: '2', y: '2', width: '60', height: '60', rx: '14', fill: 'url(#app-icon-tile)' }),
             part('path', { d: 'M19.5 16 32 38.5 44.5 16', class: 'app-icon-v' }),
             part('circle', { cx: '32.5', cy: '11.5', r: '3.4', class: 'app-icon-sun' }),
             part('path', { d: 'M12 44c7-3 13.5-3 19 0v5c-5.5-3-12-3-19 0zM33 44c5.5-3 12-3 19 0v5c-7-3-13.5-3-19 0z',
                            class: 'app-icon-book' }));
  return svg;
}

// A card of the page with its title and, beside the title, an optional badge.
export function card(title, badge = null) {
  const made = el('section', 'card');
  if (title !== undefined) {
    const head = el('div', 'card-head');
    head.append(el('h2', 'role-heading', title));
    if (badge) head.append(el('span', 'badge', badge));
    made.append(head);
  }
  return made;
}

export function spinner(label = 'Loading') {
  const made = el('div', 'spinner');
  made.setAttribute('role', 'progressbar');
  made.setAttribute('aria-label', label);
  return made;
}

let snackTimer = 0;

// Shows one short message at the foot of the screen for a few seconds.
export function showSnack(text) {
  let snack = document.getElementById('snack');
  if (!snack) {
    snack = el('div', 'snack');
    snack.id = 'snack';
    snack.setAttribute('role', 'status');
    document.body.append(snack);
  }
  setText(snack, text);
  snack.hidden = false;
  clearTimeout(snackTimer);
  snackTimer = setTimeout(() => { snack.hidden = true; }, 6000);
}

// Keeps the focused field and the button under it in view while an on-screen keyboard takes part
// of the screen. Answers the function that stops it.
export function keepInView(field, below) {
  const keep = () => {
    if (document.activeElement !== field) return;
    below.scrollIntoView({ block: 'nearest' });
    field.scrollIntoView({ block: 'nearest' });
  };
  field.addEventListener('focus', keep);
  window.addEventListener('resize', keep);
  window.visualViewport?.addEventListener('resize', keep);
  return () => {
    window.removeEventListener('resize', keep);
    window.visualViewport?.removeEventListener('resize', keep);
  };
}
