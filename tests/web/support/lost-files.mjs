// A file the network loses on its way to a page, and what the page then says.

export const lost = 'Connection problem — Please check your internet connection and try again.';

// Cuts the page off from the file at the address (whatever its query) until the answer's `restore`
// is called; `asked` counts the requests for it meanwhile and after.
export async function cutOff(page, address) {
  const path = new URL(address).pathname;
  const counted = { asked: 0, cut: true };
  await page.route((url) => url.pathname === path, async (route) => {
    counted.asked += 1;
    if (counted.cut) await route.abort('internetdisconnected');
    else await route.continue();
  });
  counted.restore = () => {
    counted.cut = false;
  };
  return counted;
}
