import { describe, expect, it } from 'vitest';
import type { ModelStatus } from '../api/types';
import { DOT_AVAILABLE, DOT_LOADED, DOT_OTHER, modelPanelState } from './modelPanel';

const status = (s: Partial<ModelStatus>): ModelStatus => ({
  available: false,
  enabled: false,
  downloading: false,
  downloadProgress: 0,
  loaded: false,
  device: 'cpu',
  ...s,
});

describe('model panel', () => {
  it.each([
    {
      name: 'not downloaded',
      status: status({}),
      loadRunning: false,
      want: {
        dotColor: DOT_OTHER,
        textKey: 'settings.aiModelNotDownloaded',
        device: null,
        progressPercent: null,
        showDownload: true,
        showLoad: false,
        showLoading: false,
        showToggle: false,
      },
    },
    {
      name: 'downloading',
      status: status({ downloading: true, downloadProgress: 0.426 }),
      loadRunning: false,
      want: {
        dotColor: DOT_OTHER,
        textKey: 'settings.aiModelDownloading',
        device: null,
        progressPercent: 43,
        showDownload: false,
        showLoad: false,
        showLoading: false,
        showToggle: false,
      },
    },
    {
      name: 'downloading while files are present',
      status: status({ downloading: true, available: true, downloadProgress: 0.995 }),
      loadRunning: false,
      want: {
        dotColor: DOT_AVAILABLE,
        textKey: 'settings.aiModelDownloading',
        device: null,
        progressPercent: 100,
        showDownload: false,
        showLoad: true,
        showLoading: false,
        showToggle: false,
      },
    },
    {
      name: 'ready',
      status: status({ available: true }),
      loadRunning: false,
      want: {
        dotColor: DOT_AVAILABLE,
        textKey: 'settings.aiModelReady',
        device: null,
        progressPercent: null,
        showDownload: false,
        showLoad: true,
        showLoading: false,
        showToggle: false,
      },
    },
    {
      name: 'ready with a load running',
      status: status({ available: true }),
      loadRunning: true,
      want: {
        dotColor: DOT_AVAILABLE,
        textKey: 'settings.aiModelReady',
        device: null,
        progressPercent: null,
        showDownload: false,
        showLoad: false,
        showLoading: true,
        showToggle: false,
      },
    },
    {
      name: 'loaded',
      status: status({ available: true, loaded: true, enabled: true, device: 'CPU' }),
      loadRunning: false,
      want: {
        dotColor: DOT_LOADED,
        textKey: 'settings.aiModelLoaded',
        device: 'CPU',
        progressPercent: null,
        showDownload: false,
        showLoad: false,
        showLoading: false,
        showToggle: true,
      },
    },
  ])('$name', ({ status, loadRunning, want }) => {
    expect(modelPanelState(status, loadRunning)).toEqual(want);
  });
});
