// The mark of a message the web API did not take: why, and a way to send it again.
export function SendFailure({ text, onRetry, block = false }: { text: string; onRetry?: () => void; block?: boolean }) {
  const Tag = block ? 'p' : 'span';
  return (
    <Tag className={`${block ? 'flex flex-wrap' : 'inline-flex'} items-center gap-2 text-[11px] text-red-400`} data-testid="send-failure">
      <span>{text}</span>
      {onRetry && (
        <button type="button" title="Send this message again" className="font-semibold text-red-300 underline hover:text-white" onClick={onRetry}>
          Retry
        </button>
      )}
    </Tag>
  );
}
