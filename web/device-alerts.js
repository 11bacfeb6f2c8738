// Device alerts in the browser: once switched on, the school's notices for this account are read
// every 30 seconds while the page is open, and each new one is shown with the browser's
// notifications. Nothing is kept on the device: what was seen, and whether alerts are on, live as
// long as the page. Where the browser has no notifications, or the parent refused them, the
// status says so and nothing else changes.
import { FormatError } from './backend-request.js';
import { ownText } from './friendly-error.js';
import { button, el, setText, showSnack } from './portal-ui.js';

const pollIntervalMs = 30000;
const seenLimit = 300;

export const alertTexts = {
  off: 'Device alerts are off.',
  on: 'Browser alerts are enabled while this page is open.',
  unsupported: 'This browser cannot show device alerts.',
  refused: 'Notifications are blocked for this page. Allow them in the browser\'s settings to ' +
           'enable device alerts.',
  retry: 'Device alerts will retry when the connection is restored.',
  showFailed: 'Enable Velmora notifications in your device settings.',
};

function idOf(row) {
  const id = row?.id;
  return typeof id === 'string' ? id : id === undefined || id === null ? '' : JSON.stringify(id);
}

export class DeviceAlerts {
  #status = alertTexts.off;
  #listeners = new Set();
  #timer = 0;
  #polling = false;
  #cursor = null;
  #seen = [];
  #running = false;

  // `client`: the BackendClient; `session`: the AuthSession.
  constructor(client, session) {
    this.client = client;
    this.session = session;
  }

  get status() {
    return this.#status;
  }

  #setStatus(text) {
    this.#status = text;
    for (const listener of [...this.#listeners]) listener(text);
  }

  onStatus(listener) {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  }

  async enable() {
    if (!(await this.session.current())) throw new FormatError('Sign in before enabling device alerts.');
    if (typeof window.Notification !== 'function') {
      this.#setStatus(alertTexts.unsupported);
      return;
    }
    const permission = Notification.permission === 'granted'
      ? 'granted' : await Notification.requestPermission();
    if (permission !== 'granted') {
      this.#setStatus(alertTexts.refused);
      return;
    }
    this.#stopTimer();
    this.#running = true;
    await this.#poll();
    if (!this.#running) return;
    this.#stopTimer();
    this.#timer = setInterval(() => this.#poll(), pollIntervalMs);
    this.#setStatus(alertTexts.on);
  }

  disable() {
    this.#running = false;
    this.#stopTimer();
    this.#setStatus(alertTexts.off);
  }

  #stopTimer() {
    clearInterval(this.#timer);
    this.#timer = 0;
  }

  async #poll() {
    if (this.#polling || !this.#running) return;
    this.#polling = true;
    try {
      const first = this.#cursor === null;
      const rows = await this.client.rpc('velmora_device_notices', { p_after: this.#cursor });
      if (!Array.isArray(rows)) throw new Error('The device notices did not arrive as a list.');
      if (!this.#running) return;
      const fresh = [];
      for (const row of rows) {
        const id = idOf(row);
        if (this.#seen.includes(id) || fresh.includes(id)) continue;
        fresh.push(id);
        // The first read only records what exists already; later ones show what is new.
        if (!first) this.#show(id, row?.type === 'lesson-reminder');
      }
      this.#seen = [...fresh.reverse(), ...this.#seen].slice(0, seenLimit);
      if (rows.length > 0) this.#cursor = String(rows[rows.length - 1].available_at);
      else if (first) this.#cursor = '1970-01-01T00:00:00Z';
    } catch {
      if (this.#running) this.#setStatus(alertTexts.retry);
    } finally {
      this.#polling = false;
    }
  }

  #show(id, lessonReminder) {
    try {
      const shown = new Notification(
        lessonReminder ? 'Velmora lesson reminder' : 'Velmora school update',
        { body: lessonReminder
            ? 'You have an upcoming lesson. Open Velmora to view your timetable.'
            : 'Your school has published an update. Open Velmora to view it.',
          tag: id });
      // A tap brings the portal's page, which is open, to the front.
      shown.addEventListener('click', () => {
        window.focus();
        shown.close();
      });
    } catch {
      this.#setStatus(alertTexts.showFailed);
    }
  }
}

// The status of device alerts and the buttons "Enable device alerts" and "Turn off", both
// disabled while one of them runs. Answers the panel and the function that stops it following the
// status.
export function deviceAlertControls(alerts) {
  const panel = el('section', 'alert-controls');
  const status = el('p', 'role-body tone-secondary');
  status.setAttribute('aria-live', 'polite');
  setText(status, alerts.status);
  const stop = alerts.onStatus((text) => setText(status, text));
  const enable = button('Enable device alerts', 'outlined', 'bell');
  const turnOff = button('Turn off', 'text');
  const change = async (switchOn) => {
    enable.disabled = true;
    turnOff.disabled = true;
    try {
      if (switchOn) await alerts.enable();
      else alerts.disable();
    } catch (error) {
      if (panel.isConnected) showSnack(ownText(error));
    }
    enable.disabled = false;
    turnOff.disabled = false;
  };
  enable.addEventListener('click', () => change(true));
  turnOff.addEventListener('click', () => change(false));
  const row = el('div', 'button-row');
  row.append(enable, turnOff);
  panel.append(status, row);
  return { panel, stop };
}
