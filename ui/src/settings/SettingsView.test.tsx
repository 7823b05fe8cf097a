import { act, fireEvent, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { ModelStatus } from '../api/types';
import {
  JURISDICTION_KEY,
  readScanSettings,
  REDACTION_STYLE_KEY,
  SENSITIVITY_KEY,
} from '../shared/preferences';
import { SettingsView } from './SettingsView';
import { setUpEnglish } from '../testing/setup';

const backend = vi.hoisted(() => ({ invoke: vi.fn() }));
vi.mock('@bridge', () => ({ invoke: backend.invoke }));

const idle: ModelStatus = {
  available: false,
  enabled: false,
  downloading: false,
  downloadProgress: 0,
  loaded: false,
  device: 'cpu',
};

const english = setUpEnglish(backend.invoke);

const renderSettings = (onDataCleared = () => {}) =>
  english.render(<SettingsView onDataCleared={onDataCleared} />);

const statusCalls = () => backend.invoke.mock.calls.filter(([c]) => c === 'llm_status').length;

describe('model status polling', () => {
  it('polls every second while downloading and stops once the download ends', async () => {
    vi.useFakeTimers();
    const statuses = [
      { ...idle, downloading: true, downloadProgress: 0.1 },
      { ...idle, downloading: true, downloadProgress: 0.5 },
      { ...idle, available: true },
    ];
    backend.invoke.mockImplementation(async (command: string) =>
      command === 'llm_status' ? (statuses.shift() ?? { ...idle, available: true }) : null,
    );
    renderSettings();
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(statusCalls()).toBe(1);
    expect(screen.getByRole('progressbar').getAttribute('aria-valuenow')).toBe('10');

    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(statusCalls()).toBe(2);
    expect(screen.getByRole('progressbar').getAttribute('aria-valuenow')).toBe('50');

    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(statusCalls()).toBe(3);
    expect(screen.queryByRole('progressbar')).toBeNull();
    expect(screen.getByText('Model ready')).toBeTruthy();

    await act(() => vi.advanceTimersByTimeAsync(5000));
    expect(statusCalls()).toBe(3);
  });

  it('never polls when no download runs', async () => {
    vi.useFakeTimers();
    backend.invoke.mockResolvedValue(idle);
    renderSettings();
    await act(() => vi.advanceTimersByTimeAsync(5000));
    expect(statusCalls()).toBe(1);
    expect(screen.getByText('Model not downloaded')).toBeTruthy();
  });

  it('drops the last failure as soon as the download is tried again', async () => {
    let started: () => void = () => {};
    backend.invoke.mockImplementation(async (command: string) => {
      if (command === 'llm_download_model')
        return new Promise<null>((done) => (started = () => done(null)));
      return { ...idle, downloadError: { code: 'model_damaged', message: 'damaged' } };
    });
    renderSettings();
    fireEvent.click(await screen.findByText('Download Model (~400 MB)'));
    // The backend has not answered yet; the old reason is already gone.
    expect(screen.queryByTestId('model-error')).toBeNull();
    await act(async () => started());
  });

  it('shows the load button again after a failed load', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    backend.invoke.mockImplementation(async (command: string) => {
      if (command === 'llm_status') return { ...idle, available: true };
      if (command === 'llm_load_model') throw 'Failed to load model: broken file';
      return null;
    });
    renderSettings();
    fireEvent.click(await screen.findByText('Load Model'));
    expect(await screen.findByText('Load Model')).toBeTruthy();
    expect(error).toHaveBeenCalledWith('Load failed:', 'Failed to load model: broken file');
    expect(screen.getByTestId('model-error').textContent).toBe('Failed to load model: broken file');
  });

  it.each([
    [
      'no_network',
      'Failed to download tokenizer: Could not connect',
      false,
      'The download failed: no network. Check your connection and try again.',
    ],
    [
      'disk_full',
      'Failed to download model: No space left on device (os error 28)',
      false,
      'The download failed: not enough disk space.',
    ],
    [
      'model_damaged',
      'Failed to download model: onnx/model.onnx has 5 bytes',
      false,
      'The download failed: the model files are damaged. Try again.',
    ],
    [
      'something_new',
      'Failed to download model: a new kind of trouble',
      false,
      'Failed to download model: a new kind of trouble',
    ],
    // Said only once the download has ended.
    ['no_network', 'Failed to download tokenizer: Could not connect', true, null],
  ])('says why the download failed: %s', async (code, message, downloading, shown) => {
    backend.invoke.mockResolvedValue({ ...idle, downloading, downloadError: { code, message } });
    renderSettings();
    await screen.findByText(downloading ? 'Downloading model...' : 'Model not downloaded');
    expect(screen.queryByTestId('model-error')?.textContent ?? null).toBe(shown);
  });
});

describe('settings', () => {
  it('stores the redaction style at once and shows its description', async () => {
    backend.invoke.mockResolvedValue(idle);
    renderSettings();
    const select = screen.getByTestId('redaction-style') as HTMLSelectElement;
    expect(select.value).toBe('black_bar');
    expect(screen.getByText('Covers PII with solid black rectangles')).toBeTruthy();
    fireEvent.change(select, { target: { value: 'text_replace' } });
    expect(localStorage.getItem(REDACTION_STYLE_KEY)).toBe('text_replace');
    expect(screen.getByText('Replaces PII with category labels like [NAME], [EMAIL]')).toBeTruthy();
  });

  it.each([
    // confirmed, backend outcome, reset called, cleared, error shown
    [false, null, false, false, null],
    [true, null, true, true, null],
    [true, 'DB reset failed: disk I/O error', true, false, 'DB reset failed: disk I/O error'],
  ])(
    'clear all: confirmed %s, failure %s',
    async (confirmed, failure, resetCalled, cleared, shown) => {
      vi.spyOn(window, 'confirm').mockReturnValue(confirmed);
      backend.invoke.mockImplementation(async (command: string) => {
        if (command === 'llm_status') return idle;
        if (command === 'reset_app_data' && failure) throw failure;
        return null;
      });
      const onDataCleared = vi.fn();
      renderSettings(onDataCleared);
      await act(async () => {
        fireEvent.click(screen.getByTestId('clear-all'));
      });
      expect(window.confirm).toHaveBeenCalledWith(
        'Delete all documents, their findings and clean copies from this device? This cannot be undone.',
      );
      expect(backend.invoke.mock.calls.some(([c]) => c === 'reset_app_data')).toBe(resetCalled);
      expect(onDataCleared).toHaveBeenCalledTimes(cleared ? 1 : 0);
      if (shown) expect(screen.getByText(shown)).toBeTruthy();
    },
  );
});

describe('detection settings', () => {
  it('are stored as they change, shown again when the view reopens, and reach the scan', async () => {
    localStorage.clear();
    backend.invoke.mockImplementation(async (command: string) =>
      command === 'llm_status' ? idle : null,
    );
    const first = renderSettings();
    expect((screen.getByTestId('sensitivity') as HTMLInputElement).value).toBe('50');
    fireEvent.change(screen.getByTestId('jurisdiction-select'), { target: { value: 'br' } });
    fireEvent.change(screen.getByTestId('sensitivity'), { target: { value: '80' } });
    expect(screen.getByTestId('sensitivity-label').textContent).toContain('80');
    first.unmount();

    renderSettings();
    expect((screen.getByTestId('jurisdiction-select') as HTMLSelectElement).value).toBe('br');
    expect((screen.getByTestId('sensitivity') as HTMLInputElement).value).toBe('80');
    expect(readScanSettings()).toEqual({ jurisdiction: 'br', sensitivity: 80 });
  });

  it('read a stored value the scan would refuse as the default', () => {
    for (const [jurisdiction, sensitivity] of [
      ['fr', '101'],
      ['', '5.5'],
      ['GLOBAL', 'x'],
    ]) {
      localStorage.setItem(JURISDICTION_KEY, jurisdiction);
      localStorage.setItem(SENSITIVITY_KEY, sensitivity);
      expect(readScanSettings()).toEqual({ jurisdiction: 'global', sensitivity: 50 });
    }
    localStorage.setItem(SENSITIVITY_KEY, '0');
    expect(readScanSettings().sensitivity).toBe(0);
  });
});
