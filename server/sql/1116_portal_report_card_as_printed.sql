-- The published report card reaches the portal as the school prints it: the report-card right
-- alone gives its approved results, total, average, position and attendance, since the results and
-- attendance rights govern only the dashboard's figures and tables. A subject whose result is not
-- approved still reads as pending, and the photo still needs the profile right.
create or replace function public.velmora_portal_report(p_student_id uuid, p_term_id uuid, p_school_code text)
returns jsonb
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_access public.portal_access := velmora_private.require_portal_learner(p_school_code, p_student_id);
  v_report jsonb;
begin
  perform velmora_private.require_portal_term(v_access, p_term_id);
  if not v_access.can_view_report_cards then
    raise exception 'Report card access is not enabled for this account.';
  end if;
  if not exists (select from public.learner_reports d
                 where d.student_id = p_student_id and d.term_id = p_term_id and d.published_at is not null) then
    raise exception 'Report card is not published yet.';
  end if;
  select m.report into v_report
  from velmora_private.report_maps(p_term_id, velmora_private.portal_class_of(p_student_id, p_term_id),
                                   array[p_student_id]) m;
  if v_report is null then
    raise exception 'Report card is not published yet.';
  end if;

  -- The report map's total, average and position count approved results only; its rows carry
  -- every result, so a row whose result is not approved keeps only its subject.
  v_report := jsonb_set(v_report, '{subjects}', (
    select coalesce(jsonb_agg(
             case when sr ->> 'status' = 'approved' then sr
                  else jsonb_build_object('subject', sr -> 'subject',
                                          'assessment_period_id', sr -> 'assessment_period_id',
                                          'period_status', sr -> 'period_status',
                                          'status', case when sr -> 'assessment_period_id' = 'null'
                                                         then 'not_created' else 'pending' end) end
             order by n), '[]'::jsonb)
    from jsonb_array_elements(v_report -> 'subjects') with ordinality s(sr, n)));
  if not v_access.can_view_profile then
    v_report := jsonb_set(v_report, '{student,photo_url}', 'null'::jsonb);
  end if;
  return v_report;
end $$;
