// Runs the inline scripts of an HTML page, read from standard input, as a browser would at the
// address given as the only argument, with just enough of a document and of the location, and
// prints the address the page sends the browser on to (location.replace or location.assign), or
// nothing when it sends it nowhere.
const vm = require('vm');
const address = new URL(process.argv[2]);
const html = require('fs').readFileSync(0, 'utf8');
const elements = {};
const document = {
  getElementById: (id) => elements[id] || (elements[id] = {id, hidden: false, href: ''}),
};
let sentTo = '';
const location = {
  href: address.href, hash: address.hash, search: address.search, pathname: address.pathname,
  replace: (url) => { sentTo = String(url); },
  assign: (url) => { sentTo = String(url); },
};
for (const [, code] of html.matchAll(/<script>([\s\S]*?)<\/script>/g))
  vm.runInNewContext(code, {location, document, window: {location, document}});
process.stdout.write(sentTo);
