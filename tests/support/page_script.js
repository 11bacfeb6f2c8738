// Runs the scripts of an HTML page, read from standard input, as a browser would at the address
// given as the only argument, with just enough of a document, of the window and of the location:
// inline scripts and the ones the page names, fetched from the page's site, which the page's own
// fetch() reaches too. Once the page has nothing left to do, prints the address it sends the
// browser on to (location.replace or location.assign), or nothing when it sends it nowhere.
const vm = require('vm');
const address = new URL(process.argv[2]);
const html = require('fs').readFileSync(0, 'utf8');
const elements = {};
const document = {
  getElementById: (id) => elements[id] || (elements[id] = {id, hidden: false, href: ''}),
  createElement: (tag) => ({tag, addEventListener: () => {}, setAttribute: () => {}}),
  head: {append: () => {}},
};
let sentTo = '';
const location = {
  href: address.href, hash: address.hash, search: address.search, pathname: address.pathname,
  replace: (url) => { sentTo = String(url); },
  assign: (url) => { sentTo = String(url); },
};
const history = {replaceState: () => {}};
const window = {location, document, history, addEventListener: () => {}};
const context = vm.createContext({
  location, document, window, history, URL, console,
  fetch: (url, options) => fetch(new URL(url, address), options),
});
// As in a browser, a failed promise of the page is no failure of the browser.
process.on('unhandledRejection', () => {});
process.on('beforeExit', () => {
  process.stdout.write(sentTo);
  process.exit(0);
});
(async () => {
  for (const [, attributes, code] of html.matchAll(/<script([^>]*)>([\s\S]*?)<\/script>/g)) {
    const source = /\bsrc="([^"]*)"/.exec(attributes);
    const script = source ? await (await fetch(new URL(source[1], address))).text() : code;
    vm.runInContext(script, context);
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
