import type { ModelStatus } from '../api/types';

export const DOT_LOADED = '#22C55E';
export const DOT_AVAILABLE = '#EAB308';
export const DOT_OTHER = '#9CA3AF';

export interface ModelPanelState {
  dotColor: string;
  textKey: string;
  device: string | null; // shown in brackets after the loaded text
  progressPercent: number | null; // null: no progress bar
  showDownload: boolean;
  showLoad: boolean; // the load button
  showLoading: boolean; // the plain text in place of the load button
  showToggle: boolean;
}

// What the AI panel shows for a known status; `loadRunning` is a load started from the panel.
export function modelPanelState(status: ModelStatus, loadRunning: boolean): ModelPanelState {
  const dotColor = status.loaded ? DOT_LOADED : status.available ? DOT_AVAILABLE : DOT_OTHER;
  const textKey = status.loaded
    ? 'settings.aiModelLoaded'
    : status.downloading
      ? 'settings.aiModelDownloading'
      : status.available
        ? 'settings.aiModelReady'
        : 'settings.aiModelNotDownloaded';
  const loadable = status.available && !status.loaded;
  return {
    dotColor,
    textKey,
    device: status.loaded ? status.device : null,
    progressPercent: status.downloading ? Math.round(status.downloadProgress * 100) : null,
    showDownload: !status.available && !status.downloading,
    showLoad: loadable && !loadRunning,
    showLoading: loadable && loadRunning,
    showToggle: status.loaded,
  };
}
