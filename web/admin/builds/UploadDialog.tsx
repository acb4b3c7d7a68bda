// "Upload Packaged Build Archive": the archive, the build's version, number, executable and
// notes, and the progress of its parts. Cancel and the close button stop an upload under way.
import { Icon } from '../../frame/ui/Icon';
import { Backdrop } from '../../frame/ui/Backdrop';
import { BUTTON, INPUT, LABEL, MONO_INPUT, PANEL, PRIMARY } from '../ui/styles';
import { formatStorageBytes } from '../storage_bytes';
import { buildNumberFrom } from './build_rules';
import { DropZone } from './DropZone';
import type { Builds } from './useBuilds';

export function UploadDialog({ builds, titleName }: { builds: Builds; titleName: string }) {
  const { uploading, progress } = builds;
  return (
    <Backdrop label="Upload Packaged Build Archive" widthClass="max-w-xl">
      <form className={PANEL} onSubmit={(event) => void builds.uploadBuild(event)}>
        <div className="flex items-start gap-3">
          <div className="min-w-0 flex-1">
            <h2 className="flex items-center gap-2 text-lg font-bold text-white">
              <Icon name="upload" className="h-5 w-5 text-orange-400" />
              Upload Packaged Build Archive
            </h2>
            <p className="mt-1 text-xs text-slate-400">
              Target: {titleName} ({builds.targetChannel.toUpperCase()} channel)
            </p>
          </div>
          <button type="button" aria-label="Close" className="rounded-md p-1 text-slate-400 hover:bg-surfaceHover hover:text-white" onClick={builds.closeDialog}>
            <Icon name="x" />
          </button>
        </div>

        <div className="mt-4 space-y-3">
          <DropZone builds={builds} />
          <div className="grid grid-cols-2 gap-3">
            <div>
              <label htmlFor="upload-version" className={LABEL}>
                Semantic Version
              </label>
              <input id="upload-version" required disabled={uploading} className={MONO_INPUT} placeholder="1.0.0" value={builds.version} onChange={(event) => builds.setVersion(event.target.value)} />
            </div>
            <div>
              <label htmlFor="upload-build-number" className={LABEL}>
                Build Number (Integer)
              </label>
              <input
                id="upload-build-number"
                type="number"
                required
                min={1}
                step={1}
                disabled={uploading}
                className={MONO_INPUT}
                value={builds.buildNumber}
                onChange={(event) => builds.setBuildNumber(buildNumberFrom(event.target.value))}
              />
            </div>
          </div>
          <div>
            <label htmlFor="upload-executable" className={LABEL}>
              Executable Path inside Zip
            </label>
            <input
              id="upload-executable"
              required
              disabled={uploading}
              className={MONO_INPUT}
              placeholder="Windows/Tessivane.exe"
              value={builds.executablePath}
              onChange={(event) => builds.setExecutablePath(event.target.value)}
            />
            <p className="mt-1 text-[11px] text-slate-500">Relative path to launch after extracting (e.g. Windows/Tessivane.exe or Game.exe)</p>
          </div>
          <div>
            <label htmlFor="upload-notes" className={LABEL}>
              Release Notes &amp; Changelog
            </label>
            <textarea
              id="upload-notes"
              rows={2}
              disabled={uploading}
              className={INPUT}
              placeholder="What's new in this build? Bug fixes, new features, playtest instructions..."
              value={builds.releaseNotes}
              onChange={(event) => builds.setReleaseNotes(event.target.value)}
            />
          </div>
          <label className="flex items-start gap-2 text-xs text-slate-300">
            <input type="checkbox" className="mt-0.5" disabled={uploading} checked={builds.purgeOld} onChange={(event) => builds.setPurgeOld(event.target.checked)} />
            Purge superseded build archives in this channel to stay under the 10 GB free quota
          </label>

          {uploading && progress && (
            <div className="rounded-lg border border-border bg-background p-3" data-testid="upload-progress">
              <div className="flex items-center justify-between text-xs font-semibold text-slate-200">
                <span>
                  Uploading Part {progress.currentPart} of {progress.totalParts}...
                </span>
                <span data-testid="upload-percentage">{progress.percentage}%</span>
              </div>
              <div className="mt-2 h-2 overflow-hidden rounded-full bg-surfaceActive">
                <div className="h-full rounded-full bg-orange-500 transition-all" style={{ width: `${progress.percentage}%` }} />
              </div>
              <div className="mt-1.5 flex justify-between text-[11px] text-slate-500">
                <span>{formatStorageBytes(progress.bytesUploaded)} uploaded</span>
                <span>Total: {formatStorageBytes(progress.totalBytes)}</span>
              </div>
            </div>
          )}

          {builds.uploadError && (
            <p role="alert" className="rounded-lg border border-rose-500/40 bg-rose-500/10 px-3 py-2 text-sm text-rose-300">
              {builds.uploadError}
            </p>
          )}
        </div>

        <div className="mt-5 flex justify-end gap-2">
          <button type="button" className={BUTTON} onClick={builds.closeDialog}>
            Cancel
          </button>
          <button type="submit" className={PRIMARY} disabled={uploading || !builds.file}>
            {uploading ? <Icon name="loader" className="h-4 w-4 animate-spin" /> : <Icon name="upload" className="h-4 w-4" />}
            {uploading ? 'Uploading to R2...' : 'Upload & Publish Build'}
          </button>
        </div>
      </form>
    </Backdrop>
  );
}
