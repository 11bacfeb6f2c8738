// Names in the order people read them: by their letters as a dictionary orders them (Ẹ and Ẽ with
// E, Ɛ after E, Ɓ after B, case and marks counting only between otherwise equal names), the same
// whichever way a name was typed (Ẹ̀ as one letter or as E with its marks), as the desktop orders
// its lists.
const collator = new Intl.Collator('en-GB', { numeric: true, caseFirst: 'false' });

// The rows in the order of the names nameOf gives them; rows of the same name keep their order.
export function sortedByName(rows, nameOf) {
  return rows.map((row, index) => ({ row, index, name: String(nameOf(row) ?? '').normalize('NFC') }))
    .sort((a, b) => collator.compare(a.name, b.name) || a.index - b.index)
    .map(({ row }) => row);
}
