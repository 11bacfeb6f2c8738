// Draws a learner's report card from its report map, in the school's report style: the same boxes,
// sizes, colours and texts as the desktop's printed card, on one A4 page.
import { date, position, reportStyle, score, text } from './card-values.js';
import { SetFace, layOut } from './card-text.js';
import { num } from './pdf-file.js';

export const pageWidth = 595.28;
export const pageHeight = 841.89;
const cardWidth = 515.28;
const sidePadding = 40;
const topPadding = 54;
const headerHeight = 132;
const titleHeight = 29;
const learnerHeight = 115;
const tableHeaderHeight = 43;
const tableRowHeight = 27;
const bottomHeight = 139;
const black = 0x000000;
const grey = 0x757575;

const isMap = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);
const part = (report, name) => (isMap(report[name]) ? report[name] : {});

function colour(rgb) {
  return [(rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff].map((c) => num(c / 255)).join(' ');
}

// A look of text: size, weight, colour, placement in its box and the lines it may take.
function look(size, { bold = false, colour: ink = black, horizontal = 'left', vertical = 'middle', maxLines = 1 } = {}) {
  return { size, bold, colour: ink, horizontal, vertical, maxLines };
}

const centred = (size, options = {}) => look(size, { horizontal: 'center', vertical: 'middle', ...options });
const centredTop = (size, options = {}) => look(size, { horizontal: 'center', vertical: 'top', ...options });

const rect = (x, y, width, height) => ({ x, y, width, height });

// The drawing of one page in the card's own points (origin at the card's top left, y down).
class CardDrawing {
  constructor(faces, style) {
    this.faces = faces;
    this.primary = style.primary;
    this.accent = style.accent;
    this.ops = [];
    this.sets = new Map();
  }

  set(textLook) {
    const key = `${textLook.bold}:${Math.round(textLook.size)}`;
    let set = this.sets.get(key);
    if (!set) {
      set = new SetFace(textLook.bold ? this.faces.bold : this.faces.regular, textLook.size);
      this.sets.set(key, set);
    }
    return set;
  }

  height(value, textLook, width) {
    return layOut(this.set(textLook), value, width, textLook.maxLines).height;
  }

  // The text in the box, clipped to it, at most its look's lines.
  text(box, value, textLook) {
    const set = this.set(textLook);
    const laid = layOut(set, value, box.width, textLook.maxLines);
    let y = box.y;
    if (textLook.vertical === 'middle') y += (box.height - laid.height) / 2;
    else if (textLook.vertical === 'bottom') y = box.y + box.height - laid.height;
    const { pdfFont } = set.face;
    this.ops.push('q', `${num(box.x)} ${num(box.y)} ${num(box.width)} ${num(box.height)} re W n`,
                  `${colour(textLook.colour)} rg`, 'BT', `/${pdfFont.name} ${set.size} Tf`);
    for (const line of laid.lines) {
      let x = box.x;
      if (textLook.horizontal === 'center') x += (box.width - line.width) / 2;
      else if (textLook.horizontal === 'right') x = box.x + box.width - line.width;
      this.ops.push(`1 0 0 -1 ${num(x)} ${num(y + set.ascent)} Tm ${pdfFont.show(set.face.glyphs(line.text), set.size)}`);
      y += set.lineHeight;
    }
    this.ops.push('ET', 'Q');
  }

  // The text whole in the box: at its look when it fits there on one line; else in the largest
  // whole size, down to 5 points, at which its lines fit the box with 1.5 points above and below
  // (clear of the text of the rows beside it), centred where the line would stand.
  wholeText(box, value, textLook) {
    const all = 1000;
    if (layOut(this.set(textLook), value, box.width, all).lines.length <= 1) {
      this.text(box, value, textLook);
      return;
    }
    const grown = rect(box.x, box.y - 1.5, box.width, box.height + 3);
    let size = Math.round(textLook.size);
    let lines = 1;
    for (; size >= 5; size -= 1) {
      const laid = layOut(this.set({ ...textLook, size }), value, box.width, all);
      lines = laid.lines.length;
      if (laid.height <= grown.height) break;
    }
    size = Math.max(size, 5);
    const maxLines = Math.max(1, Math.min(lines, Math.floor(grown.height / this.set({ ...textLook, size }).lineHeight)));
    this.text(grown, value, { ...textLook, size, maxLines });
  }

  rule(x1, y1, x2, y2, width, ink) {
    this.ops.push(`q ${num(width)} w 0 J ${colour(ink)} RG ${num(x1)} ${num(y1)} m ${num(x2)} ${num(y2)} l S Q`);
  }

  frame(box, width, ink) {
    const half = width / 2;
    this.ops.push(`q ${num(width)} w 2 J 0 j ${colour(ink)} RG ` +
                  `${num(box.x + half)} ${num(box.y + half)} ${num(box.width - width)} ${num(box.height - width)} re S Q`);
  }

  // The picture over the target rectangle, clipped to the clip rectangle when one is given.
  picture(name, target, clip = null) {
    this.ops.push('q');
    if (clip) this.ops.push(`${num(clip.x)} ${num(clip.y)} ${num(clip.width)} ${num(clip.height)} re W n`);
    this.ops.push(`${num(target.width)} 0 0 ${num(-target.height)} ${num(target.x)} ${num(target.y + target.height)} cm /${name} Do Q`);
  }
}

function drawHeader(card, area, school, pictures) {
  const inner = rect(area.x + 7, area.y + 7, area.width - 14, area.height - 11);
  const left = rect(inner.x, inner.y, 91, inner.height);
  const right = rect(inner.x + inner.width - 91, inner.y, 91, inner.height);
  const middle = rect(left.x + left.width, inner.y, right.x - (left.x + left.width), inner.height);
  const centreOf = (box) => [box.x + box.width / 2, box.y + box.height / 2];

  const [leftX, leftY] = centreOf(left);
  if (pictures.logo) {
    const { width, height } = pictures.logo;
    const fit = Math.min(84 / width, 90 / height);
    const target = rect(leftX - width * fit / 2, leftY - height * fit / 2, width * fit, height * fit);
    card.picture(pictures.logo.name, target);
  } else {
    const box = rect(leftX - 39, leftY - 44, 78, 88);
    card.frame(box, 0.6, grey);
    card.text(box, 'SCHOOL\nLOGO', centred(7, { bold: true, colour: grey, maxLines: 2 }));
  }

  const [, rightY] = centreOf(right);
  const photoFrame = rect(right.x + right.width - 78, rightY - 46, 78, 92);
  if (pictures.photo) {
    // The source was cut to the frame's proportions: it fills the frame exactly.
    card.picture(pictures.photo.name, photoFrame, photoFrame);
  } else {
    card.text(photoFrame, 'PHOTO', centred(7.2, { bold: true, colour: grey }));
  }
  card.frame(photoFrame, 0.9, card.primary);

  const lines = [
    ['GHANA EDUCATION SERVICE', centredTop(8.6, { bold: true })],
    [text(school.name).toUpperCase(), centredTop(16.2, { bold: true, maxLines: 2 })],
  ];
  const motto = text(school.motto);
  const address = text(school.address);
  const email = text(school.email);
  if (motto !== '-') lines.push([motto, centredTop(9.5, { bold: true })]);
  if (address !== '-') lines.push([address.toUpperCase(), centredTop(8.2, { maxLines: 2 })]);
  if (email !== '-') lines.push([email, centredTop(8.2)]);
  const gap = 3;
  const heights = lines.map(([value, textLook]) => card.height(value, textLook, middle.width));
  const total = heights.reduce((sum, height) => sum + height + gap, -gap);
  let y = middle.y + Math.max(0, (middle.height - total) / 2);
  lines.forEach(([value, textLook], index) => {
    const box = rect(middle.x, y, middle.width, Math.min(heights[index], middle.y + middle.height - y));
    card.text(box, value, textLook);
    y += heights[index] + gap;
  });
}

function drawTitle(card, area) {
  card.rule(area.x, area.y, area.x + area.width, area.y, 1.25, card.primary);
  card.rule(area.x, area.y + area.height, area.x + area.width, area.y + area.height, 1.25, card.primary);
  const title = centredTop(10.6, { bold: true });
  const rule = centredTop(7);
  const first = "LEARNER'S ACADEMIC REPORT";
  const second = 'SBA /30 + Exams /70 = Total /100';
  const firstHeight = card.height(first, title, area.width);
  const secondHeight = card.height(second, rule, area.width);
  const top = area.y + (area.height - firstHeight - secondHeight) / 2;
  card.text(rect(area.x, top, area.width, firstHeight), first, title);
  card.text(rect(area.x, top + firstHeight, area.width, secondHeight), second, rule);
}

function drawLearner(card, area, report) {
  const student = part(report, 'student');
  const context = part(report, 'report_context');
  const term = part(report, 'term');
  const year = isMap(term.academic_years) ? term.academic_years.name : undefined;
  const leftColumn = [
    ['NAME OF LEARNER:', text(student.full_name)],
    ['CLASS:', text(part(report, 'class').name)],
    ['GENDER:', text(student.gender).toUpperCase()],
    ['VACATION DATE:', date(context.vacation_date)],
    ['RE-OPENING DATE:', date(context.reopening_date)],
    ['POSITION IN CLASS:', position(context.position_in_class), true],
  ];
  const rightColumn = [
    ['NO. ON ROLL:', text(context.no_on_roll)],
    ['ACADEMIC YEAR:', text(year)],
    ['TOTAL SCORE:', score(context.total_score), true],
    ['AVERAGE SCORE:', score(context.average_score)],
    ['TERM:', text(term.name)],
  ];
  const inner = rect(area.x + 5, area.y + 6, area.width - 10, area.height - 10);
  const columnWidth = (inner.width - 15) / 2;
  const column = (rows, x) => {
    let y = inner.y;
    for (const [label, value, emphasised] of rows) {
      card.text(rect(x, y, 111, 17.3), label, look(7.35, { bold: true }));
      const valueLook = emphasised ? look(7.6, { bold: true, colour: card.accent }) : look(7.6);
      card.wholeText(rect(x + 111, y, columnWidth - 111, 17.3), value, valueLook);
      y += 17.3;
    }
  };
  column(leftColumn, inner.x);
  column(rightColumn, inner.x + columnWidth + 15);
}

// The widths of columns: fixed ones as given, flexible ones (negative shares) sharing the rest.
function columnWidths(given, total) {
  let fixed = 0;
  let shares = 0;
  for (const width of given) {
    if (width >= 0) fixed += width;
    else shares -= width;
  }
  return given.map((width) => (width >= 0 ? width : (total - fixed) * -width / shares));
}

function subjectRows(report) {
  return Array.isArray(report.subjects) ? report.subjects.filter(isMap) : [];
}

function drawSubjects(card, area, subjects) {
  const widths = columnWidths([-3.35, 45, 45, 48, 40, 53, -2.55], area.width);
  const headers = ['SUBJECT', 'SBA\n/30', 'EXAMS\n/70', 'TOTAL\n/100', 'GRADE', 'POSITION', 'REMARKS'];
  const padding = 3;
  const row = (top, height, cells, looks) => {
    let x = area.x;
    widths.forEach((width, column) => {
      card.text(rect(x + padding, top + 1, width - 2 * padding, height - 2), cells[column], looks[column]);
      x += width;
    });
  };
  const header = centred(7.5, { bold: true, maxLines: 2 });
  row(area.y, tableHeaderHeight, headers, widths.map(() => header));
  const body = [
    look(7.15, { bold: true, maxLines: 2 }),
    centred(7.1, { maxLines: 2 }),
    centred(7.1, { maxLines: 2 }),
    centred(7.2, { bold: true, colour: card.primary, maxLines: 2 }),
    centred(7.2, { bold: true, maxLines: 2 }),
    centred(7.1, { bold: true, colour: card.accent, maxLines: 2 }),
    look(7.1, { maxLines: 2 }),
  ];
  let top = area.y + tableHeaderHeight;
  for (const subject of subjects) {
    const name = text(isMap(subject.subject) ? subject.subject.name : undefined);
    const grade = subject.grade === null || subject.grade === undefined ? '-' : text(subject.grade);
    row(top, tableRowHeight, [name.toUpperCase(), score(subject.internal_score), score(subject.exam_score),
                              score(subject.total_score), grade, position(subject.position),
                              text(subject.remark)], body);
    top += tableRowHeight;
  }
  // The grid around and between every cell; the card's frame is its left and right edge.
  for (let line = -1; line <= subjects.length; line += 1) {
    const y = line < 0 ? area.y : area.y + tableHeaderHeight + line * tableRowHeight;
    card.rule(area.x, y, area.x + area.width, y, 1.2, card.primary);
  }
  let x = area.x;
  for (let column = 0; column + 1 < widths.length; column += 1) {
    x += widths[column];
    card.rule(x, area.y, x, area.y + area.height, 1.2, card.primary);
  }
}

function drawBottom(card, area, report, style) {
  const attendance = part(report, 'attendance');
  const details = part(report, 'details');
  const inner = rect(area.x + 6, area.y + 6, area.width - 12, area.height - 11);
  const widths = columnWidths([66, -1.38, 64, -1.32], inner.width);
  const rows = [
    [['ATTENDANCE:', attendance.present_days, style.showAttendance],
     ['OUT OF', attendance.school_days, style.showAttendance]],
    [['CONDUCT:', details.conduct, style.showConduct], ['ATTITUDE:', details.attitude, style.showAttitude]],
    [['INTEREST:', details.interest, style.showInterest],
     ['ARREARS TO PAY:', details.arrears, style.showArrears]],
    [['PROMOTED TO:', details.promoted_to, style.showPromotion], ['', undefined, false]],
  ];
  const label = look(7.05, { bold: true });
  const value = look(7.1);
  let y = inner.y;
  for (const pairs of rows) {
    let x = inner.x;
    pairs.forEach(([labelText, pairValue, shown], index) => {
      // A hidden field keeps its cells, empty, so the rows never move.
      if (shown) {
        card.text(rect(x, y, widths[2 * index], 17), labelText, label);
        card.text(rect(x + widths[2 * index], y, widths[2 * index + 1], 17), text(pairValue), value);
      }
      x += widths[2 * index] + widths[2 * index + 1];
    });
    y += 17;
  }
  const remark = (top, labelText, remarkValue) => {
    card.text(rect(inner.x, top, 108, 17), labelText, label);
    card.text(rect(inner.x + 108, top, inner.width - 108, 17), text(remarkValue), value);
  };
  y += 3;
  remark(y, "CLASS TEACHER'S REMARKS:", details.class_teacher_remarks);
  y += 17 + 2;
  remark(y, "HEADTEACHER'S REMARKS:", details.headteacher_remarks);
  y += 17 + 4;
  const sign = look(7.1, { bold: true, vertical: 'bottom' });
  const signLabel = "HEADTEACHER'S SIGN:";
  const signBox = rect(inner.x, y, 100, 17);
  card.text(signBox, signLabel, sign);
  const ruleLeft = inner.x + card.set(sign).width(signLabel) + 10;
  const ruleY = signBox.y + signBox.height - 2;
  card.rule(ruleLeft, ruleY, ruleLeft + 112, ruleY, 0.8, card.primary);
}

// The part of a picture that fills a frame of the given proportions when scaled to cover it,
// centred: the rest is cut off.
export function coverSource(width, height, frameWidth, frameHeight) {
  const scale = Math.max(frameWidth / width, frameHeight / height);
  const sourceWidth = Math.min(width, frameWidth / scale);
  const sourceHeight = Math.min(height, frameHeight / scale);
  return { x: (width - sourceWidth) / 2, y: (height - sourceHeight) / 2, width: sourceWidth, height: sourceHeight };
}

export const photoFrameSize = { width: 78, height: 92 };
export const logoBoxSize = { width: 84, height: 90 };

// The drawing operations of the page: faces { regular, bold } (card-text Faces), pictures
// { logo, photo } each { name, width, height } of what was put in the file, or null.
export function paintReportCard(report, faces, pictures) {
  const school = part(report, 'school');
  const style = reportStyle(school.report_preferences);
  const subjects = subjectRows(report);
  const tableHeight = tableHeaderHeight + tableRowHeight * subjects.length;
  const cardHeight = headerHeight + titleHeight + learnerHeight + tableHeight + bottomHeight;
  const room = pageHeight - 2 * topPadding;
  const scale = Math.min(1, room / cardHeight);

  const card = new CardDrawing(faces, style);
  const left = sidePadding + (cardWidth - cardWidth * scale) / 2;
  card.ops.push(`${num(scale)} 0 0 ${num(-scale)} ${num(left)} ${num(pageHeight - topPadding)} cm`);
  let top = 0;
  const next = (height) => {
    const area = rect(0, top, cardWidth, height);
    top += height;
    return area;
  };
  drawHeader(card, next(headerHeight), school, pictures);
  drawTitle(card, next(titleHeight));
  drawLearner(card, next(learnerHeight), report);
  drawSubjects(card, next(tableHeight), subjects);
  drawBottom(card, next(bottomHeight), report, style);
  card.frame(rect(0, 0, cardWidth, cardHeight), 1.8, card.primary);
  return card.ops.join('\n');
}
