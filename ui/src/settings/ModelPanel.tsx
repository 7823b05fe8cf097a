import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { llmDownloadModel, llmLoadModel, llmSetEnabled, llmStatus } from '../api/commands';
import { commandError, errorText } from '../api/errors';
import type { ModelStatus } from '../api/types';
import { modelPanelState } from './modelPanel';

const POLL_MS = 1000;

export function ModelPanel() {
  const { t } = useTranslation();
  const [status, setStatus] = useState<ModelStatus | null>(null);
  const [loadRunning, setLoadRunning] = useState(false);
  // A download that could not start or a load that failed, in the person's words.
  const [actionError, setActionError] = useState<string | null>(null);
  const mounted = useRef(true);

  // A failed fetch leaves the last status in place.
  const fetchStatus = useCallback(
    () =>
      llmStatus().then(
        (next) => {
          if (mounted.current) setStatus(next);
        },
        (e) => console.warn('Failed to get LLM status:', e),
      ),
    [],
  );

  useEffect(() => {
    mounted.current = true;
    void fetchStatus();
    return () => {
      mounted.current = false;
    };
  }, [fetchStatus]);

  // Poll while the last status says a download runs; the effect's cleanup stops the timer as
  // soon as a status no longer says so, or when the view closes.
  const downloading = status?.downloading ?? false;
  useEffect(() => {
    if (!downloading) return;
    const timer = setInterval(() => void fetchStatus(), POLL_MS);
    return () => clearInterval(timer);
  }, [downloading, fetchStatus]);

  const download = async () => {
    setActionError(null);
    // A new attempt makes the last one's reason stale: it goes at once, not when the next
    // status arrives.
    setStatus((s) => s && { ...s, downloadError: null });
    try {
      await llmDownloadModel();
      await fetchStatus();
    } catch (e) {
      console.error('Download failed:', e);
      setActionError(errorText(t, e));
    }
  };

  const load = async () => {
    setLoadRunning(true);
    setActionError(null);
    try {
      await llmLoadModel();
      await fetchStatus();
    } catch (e) {
      console.error('Load failed:', e);
      if (mounted.current) setActionError(errorText(t, e));
    } finally {
      if (mounted.current) setLoadRunning(false);
    }
  };

  const toggle = async (enabled: boolean) => {
    try {
      await llmSetEnabled(enabled);
      await fetchStatus();
    } catch (e) {
      console.error('Toggle failed:', e);
    }
  };

  const view = status && modelPanelState(status, loadRunning);
  // The last download's failure stays said until another starts.
  const failure =
    actionError ??
    (status?.downloadError && !status.downloading
      ? errorText(t, commandError(status.downloadError, status.downloadError.message))
      : null);
  return (
    <div className="card model-panel" data-testid="model-panel">
      <p className="card-text">{t('settings.aiDetectionDesc')}</p>
      {view && (
        <div className="model-status" data-testid="model-status">
          <span className="status-dot" style={{ background: view.dotColor }} />
          <span>
            {t(view.textKey)}
            {view.device !== null && ` (${view.device})`}
          </span>
        </div>
      )}
      {view?.progressPercent != null && (
        <div
          className="progress"
          role="progressbar"
          aria-label={t('settings.aiModelDownloading')}
          aria-valuemin={0}
          aria-valuemax={100}
          aria-valuenow={view.progressPercent}
        >
          <div className="progress-fill" style={{ width: `${view.progressPercent}%` }} />
        </div>
      )}
      <div className="model-actions">
        {view?.showDownload && (
          <button type="button" className="button button-primary" onClick={download}>
            {t('settings.aiDownloadModel')}
          </button>
        )}
        {view?.showLoad && (
          <button type="button" className="button button-primary" onClick={load}>
            {t('settings.aiLoadModel')}
          </button>
        )}
        {view?.showLoading && <span className="muted">{t('settings.aiModelLoading')}</span>}
      </div>
      {failure && (
        <div className="error-box" role="alert" data-testid="model-error">
          {failure}
        </div>
      )}
      {view?.showToggle && status && (
        <label className="checkbox">
          <input
            type="checkbox"
            checked={status.enabled}
            onChange={(e) => void toggle(e.target.checked)}
          />
          {t('settings.aiDetectionToggle')}
        </label>
      )}
    </div>
  );
}
