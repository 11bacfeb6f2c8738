// Stands in for the report-card module in tests of the dashboard's button (served in its place):
// it keeps the report map it is given, waits until the test lets it finish (window.releaseCard),
// and offers the map, as JSON, under the contract's file name. With window.cardFails set it fails.
export async function buildReportCard(report) {
  window.cardReport = report;
  await new Promise((resolve) => { window.releaseCard = resolve; });
  if (window.cardFails) throw new Error('The card could not be drawn.');
  return new TextEncoder().encode(JSON.stringify(report));
}

export function reportCardFileName(report) {
  const code = typeof report.student?.student_code === 'string' ? report.student.student_code : 'learner';
  return `Velmora_${code.replace(/[^A-Za-z0-9_-]/g, '_')}_Report.pdf`;
}

export async function shareOrDownload(bytes, fileName) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/pdf' }));
  link.download = fileName;
  link.click();
}
