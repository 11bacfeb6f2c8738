// The portal's dashboard: for one linked learner and one term at a time the learner, the figures,
// the approved results, attendance, the published report card and the school's announcements,
// each as far as the account's rights allow; device alerts and sign-out. It only reads. Photos
// are fetched into this page's memory, never into the browser's cache, each at the size it is
// drawn.
import { DeviceAlerts, deviceAlertControls } from './device-alerts.js';
import { loadReportCard } from './portal-card-files.js';
import { friendlyMessage } from './friendly-error.js';
import { textOf, utcToday } from './portal-rules.js';
import { announcementsCard, attendanceCard, errorView, figures, learnerHeader, reportCard,
         resultsCard } from './portal-sections.js';
import { can, readOtherLearner, readOtherTerm, readPortal, selectedLearner } from './portal-snapshot.js';
import { appIcon, el, icon, iconButton, setLabel, showSnack, spinner } from './portal-ui.js';

// Pulling the page down this far from its top, on a touch screen, loads it again.
const pullDistance = 72;

// The learner's photo as storage is asked for it: for the header, its 76 px square at the screen's
// pixel ratio (up to 3); for the report card, its 78 × 92 pt frame at 4 pixels to the point, as the
// card puts pictures in its file.
export function headerPhotoTransform(ratio = globalThis.devicePixelRatio) {
  const side = Math.ceil(76 * Math.min(3, Math.max(1, Number(ratio) || 1)));
  return { width: side, height: side, resize: 'cover' };
}
export const cardPhotoTransform = { width: 312, height: 368, resize: 'cover' };
// A card is made without the photo that has not come by then, and says so.
const cardPhotoLimitMs = 8000;
const photoMissing = 'The learner\'s photo could not be fetched, so the card was made without it. Press ' +
                     '“Download / share report card” again to try the photo again.';

// The picture as a "data:" address, which the card reads without the network.
function dataAddress(blob) {
  return new Promise((resolve) => {
    const reader = new FileReader();
    reader.addEventListener('load', () => resolve(typeof reader.result === 'string' ? reader.result : null));
    reader.addEventListener('error', () => resolve(null));
    reader.readAsDataURL(blob);
  });
}

function isObject(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

export class PortalDashboardPage {
  // `services`: the portal's data layer; `schoolCode`: the address's school code, or null;
  // `claimed`: the access the sign-in page has just claimed for this session, when it comes from
  // there.
  constructor(portal, services, { schoolCode = null, claimed = null }) {
    this.portal = portal;
    this.session = services.session;
    this.service = services.service;
    this.schoolCode = schoolCode;
    this.claimed = claimed;
    this.snapshot = null;
    this.loading = true;
    this.working = false;
    this.error = '';
    this.shown = true;
    this.reads = 0;
    this.photos = new Map(); // photo reference -> promise of an object address or null
    this.cardPhotos = new Map(); // photo reference -> promise of a "data:" address or null
    this.element = el('main', 'portal-page dashboard-page');
    portal.alerts ??= new DeviceAlerts(services.client, services.session);
    this.alertControls = deviceAlertControls(portal.alerts);
    this.#watchPull();
    this.load();
  }

  close() {
    this.shown = false;
    this.alertControls.stop();
    for (const photo of this.photos.values())
      photo.then((address) => address?.startsWith('blob:') && URL.revokeObjectURL(address));
  }

  #read() {
    return ++this.reads;
  }

  #latest(read) {
    return this.shown && read === this.reads;
  }

  async load() {
    const read = this.#read();
    this.loading = true;
    this.working = false;
    this.error = '';
    this.render();
    const claimed = this.claimed;
    this.claimed = null;
    try {
      const snapshot = await readPortal(this.service, this.schoolCode, {
        learnerId: this.snapshot?.learnerId ?? null, termId: this.snapshot?.termId ?? null,
        claimed, today: utcToday() });
      if (!this.#latest(read)) return;
      this.snapshot = snapshot;
    } catch (error) {
      if (!this.#latest(read)) return;
      this.error = friendlyMessage(error);
    }
    this.loading = false;
    this.render();
  }

  // A switch replaces the whole snapshot at once: a failed one leaves the learner and term that
  // were shown with their own figures, never one learner's figures under another's name.
  async #switch(reading) {
    if (!this.snapshot || this.working || this.loading) return;
    const read = this.#read();
    this.working = true;
    this.error = '';
    this.render();
    try {
      const snapshot = await reading(this.snapshot);
      if (!this.#latest(read)) return;
      this.snapshot = snapshot;
    } catch (error) {
      if (!this.#latest(read)) return;
      this.error = friendlyMessage(error);
    }
    this.working = false;
    this.render();
  }

  changeStudent(studentId) {
    if (studentId === this.snapshot?.learnerId) return;
    this.#switch((current) => readOtherLearner(this.service, current, this.schoolCode, studentId,
                                               utcToday()));
  }

  changeTerm(termId) {
    if (!this.snapshot?.learnerId || termId === this.snapshot.termId) return;
    this.#switch((current) => readOtherTerm(this.service, current, this.schoolCode, termId));
  }

  // The learner's photo at the card's size, fetched once per page.
  #cardPhoto(reference) {
    const key = textOf(reference).trim();
    if (key === '') return Promise.resolve(null);
    if (!this.cardPhotos.has(key)) {
      const fetching = this.service.photo(key, cardPhotoTransform, cardPhotoLimitMs)
        .then((picture) => (picture ? dataAddress(picture) : null));
      this.cardPhotos.set(key, fetching);
      // A photo that did not come is asked for again with the next card.
      fetching.then((address) => address || this.cardPhotos.delete(key));
    }
    return this.cardPhotos.get(key);
  }

  async downloadReport() {
    const snapshot = this.snapshot;
    if (!snapshot?.termId || this.working) return;
    this.#setWorking(true);
    try {
      const reading = this.service.publishedReport(this.schoolCode, snapshot.learnerId,
                                                   snapshot.termId);
      // The card's files and the learner's photo come while the report is read.
      const loading = loadReportCard(this.portal.load);
      loading.catch(() => {});
      const shownPhoto = can(snapshot, 'can_view_profile')
        ? textOf(selectedLearner(snapshot).photo_url).trim() : '';
      if (shownPhoto !== '') this.#cardPhoto(shownPhoto);
      const report = await reading;
      const student = { ...(isObject(report.student) ? report.student : {}) };
      const photo = await this.#cardPhoto(student.photo_url);
      if (photo) student.photo_signed_url = photo;
      report.student = student;
      const card = await loading;
      const bytes = await card.buildReportCard(report);
      if (this.shown) await card.shareOrDownload(bytes, card.reportCardFileName(report));
      // The card keeps its empty frame; the next press asks for the photo again.
      if (this.shown && !photo && textOf(student.photo_url).trim() !== '') showSnack(photoMissing);
    } catch (error) {
      if (this.shown) showSnack(friendlyMessage(error));
    }
    if (this.shown) this.#setWorking(false);
  }

  async signOut() {
    const code = (this.schoolCode ?? '').trim();
    this.portal.alerts.disable();
    try {
      await this.session.signOut();
    } catch (error) {
      if (this.shown) showSnack(friendlyMessage(error));
      return;
    }
    if (this.shown) this.portal.go('/portal-login', code === '' ? {} : { school: code });
  }

  #setWorking(working) {
    this.working = working;
    for (const control of this.element.querySelectorAll('.while-idle')) control.disabled = working;
    const download = this.element.querySelector('[data-key="download"]');
    if (download)
      setLabel(download, working ? 'Preparing…' : 'Download / share report card', 'download');
  }

  // The learner's photo, fetched once per page: an element that shows the person outline until
  // (and unless) the picture arrives.
  #photo(learner) {
    const frame = el('div', 'learner-photo');
    frame.append(icon('person', 'icon photo-placeholder'));
    const reference = textOf(learner.photo_url).trim();
    if (reference === '') return frame;
    if (!this.photos.has(reference)) {
      this.photos.set(reference, this.service.photo(reference, headerPhotoTransform())
        .then((picture) => (picture ? URL.createObjectURL(picture) : null)));
    }
    this.photos.get(reference).then((address) => {
      if (!address || !this.shown) return;
      const picture = el('img', 'learner-picture');
      picture.alt = '';
      picture.addEventListener('load', () => frame.replaceChildren(picture), { once: true });
      picture.src = address;
    });
    return frame;
  }

  #topBar(errorShown) {
    const bar = el('header', 'portal-bar');
    const logo = el('div', 'school-logo');
    const address = textOf(this.snapshot?.access?.schools?.logo_url).trim();
    logo.append(appIcon());
    if (address !== '') {
      const picture = el('img');
      picture.alt = '';
      picture.addEventListener('load', () => logo.replaceChildren(picture), { once: true });
      picture.src = address;
    }
    const titles = el('div', 'bar-titles');
    titles.append(el('h1', 'role-title-small', 'Parent & Learner Portal'),
                  el('p', 'role-body-small tone-secondary', 'School-approved information only'));
    bar.append(logo, titles);
    if (!errorShown) {
      const refresh = iconButton('Refresh', 'refresh');
      refresh.addEventListener('click', () => this.load());
      const signOut = iconButton('Sign out', 'logout');
      signOut.addEventListener('click', () => this.signOut());
      bar.append(refresh, signOut);
    }
    return bar;
  }

  render() {
    if (!this.shown) return;
    const focused = document.activeElement?.dataset?.key;
    const page = this.element;
    if (this.loading) {
      page.replaceChildren(this.#topBar(true), el('div', 'loading-view'));
      page.lastChild.append(spinner());
      return;
    }
    const hasOverview = this.snapshot?.overview != null;
    if (this.error !== '' && !hasOverview) {
      page.replaceChildren(this.#topBar(true), errorView(this.error, {
        onTryAgain: () => this.load(), onSignOut: () => this.signOut() }));
      return;
    }
    const list = el('div', 'dashboard-list');
    list.append(this.alertControls.panel);
    const snapshot = this.snapshot;
    if (snapshot) {
      if (can(snapshot, 'can_view_profile')) {
        const { part, pickers } = learnerHeader(snapshot, this.#photo(selectedLearner(snapshot)), {
          onLearner: (id) => this.changeStudent(id), onTerm: (id) => this.changeTerm(id) });
        for (const select of pickers) select.classList.add('while-idle');
        list.append(part);
      }
      if (this.error !== '') {
        const line = el('p', 'error role-body', this.error);
        line.setAttribute('role', 'alert');
        list.append(line);
      }
      if (hasOverview) {
        const overview = snapshot.overview;
        list.append(figures(snapshot));
        if (can(snapshot, 'can_view_results')) list.append(resultsCard(overview));
        if (can(snapshot, 'can_view_attendance')) list.append(attendanceCard(overview));
        if (can(snapshot, 'can_view_report_cards')) {
          const { part, download } = reportCard(overview);
          if (download) {
            download.classList.add('while-idle');
            download.addEventListener('click', () => this.downloadReport());
          }
          list.append(part);
        }
      }
      list.append(announcementsCard(snapshot.announcements));
    }
    page.replaceChildren(this.#topBar(false), list);
    this.#setWorking(this.working);
    if (focused) page.querySelector(`[data-key="${focused}"]`)?.focus();
  }

  // Pulling the list down from the top of the page on a touch screen loads it again.
  #watchPull() {
    let start = null;
    let pulled = 0;
    const marker = el('div', 'pull-marker');
    marker.append(icon('refresh'));
    const began = (event) => {
      start = window.scrollY <= 0 && event.touches.length === 1 && !this.loading
        ? event.touches[0].clientY : null;
      pulled = 0;
    };
    const moved = (event) => {
      if (start === null) return;
      pulled = event.touches[0].clientY - start;
      marker.classList.toggle('ready', pulled >= pullDistance);
      if (pulled > 8 && !marker.isConnected) this.element.prepend(marker);
    };
    const ended = () => {
      marker.remove();
      if (start !== null && pulled >= pullDistance && this.shown && !this.loading) this.load();
      start = null;
    };
    this.element.addEventListener('touchstart', began, { passive: true });
    this.element.addEventListener('touchmove', moved, { passive: true });
    this.element.addEventListener('touchend', ended);
    this.element.addEventListener('touchcancel', () => { start = null; marker.remove(); });
  }
}
