-- A published report card in the portal while the school reopens one of its results and then
-- approves it again: the portal offers the card only while the school could print it, and the
-- card that comes back is the one published. Runs in a rolled-back transaction.
begin;
select plan(9);
\ir ../../assessment/sample_school.sql

insert into auth.users (email, email_confirmed_at) values ('parent-' || :'run' || '@t.test', now())
  returning id as parent \gset
insert into public.portal_access (school_id, email, full_name, role, status, can_view_profile, can_view_results,
                                  can_view_report_cards, can_view_attendance)
  values (:'school', 'parent-' || :'run' || '@t.test', 'Akosua Mensah', 'guardian', 'active', true, true, true, true)
  returning id as access \gset
insert into public.portal_access_students (portal_access_id, student_id) values (:'access', :'ama');
select pg_temp.as_user(:'parent', 'select public.claim_portal_access(null)') \g /dev/null

-- Basic 7's two subjects, calculated and approved from the marks; Ama's card is published.
insert into public.assessment_periods (school_id, term_id, class_id, subject_id, scheme_id)
  values (:'school', :'term', :'class', :'science', :'scheme') returning id as science_period \gset
select pg_temp.marks(:'period', '{"Ama Mensah": {"1": 25, "2": 64}, "Kofi Boateng": {"1": 20, "2": 50},
                                  "Esi Owusu": {"1": 15, "2": 45}, "Yaw Darko": {"1": 10, "2": 40}}') \g /dev/null
select pg_temp.marks(:'science_period', '{"Ama Mensah": {"1": 27, "2": 60}, "Kofi Boateng": {"1": 20, "2": 50},
                                          "Esi Owusu": {"1": 15, "2": 45}, "Yaw Darko": {"1": 10, "2": 40}}') \g /dev/null
select pg_temp.as_user(:'admin', format('select public.recalculate_assessment_period(%L)', :'period')) \g /dev/null
select pg_temp.as_user(:'admin', format('select public.approve_assessment_period(%L)', :'period')) \g /dev/null
select pg_temp.as_user(:'admin', format('select public.recalculate_assessment_period(%L)', :'science_period')) \g /dev/null
select pg_temp.as_user(:'admin', format('select public.approve_assessment_period(%L)', :'science_period')) \g /dev/null
insert into public.learner_reports (school_id, student_id, term_id, conduct, published_at)
  values (:'school', :'ama', :'term', 'Respectful', now());

-- The card as the parent gets it: its subjects' totals, total, average and position, or the
-- refusal.
create function pg_temp.card(p_parent uuid, p_ama uuid, p_term uuid) returns jsonb
language plpgsql as $$
declare
  v_reply text := pg_temp.value_or_error(p_parent, format('select public.velmora_portal_report(%L, %L, null)', p_ama, p_term));
  v_card jsonb;
begin
  if left(v_reply, 1) <> '{' then
    return to_jsonb(v_reply);
  end if;
  v_card := v_reply::jsonb;
  return jsonb_build_object(
    'subjects', (select jsonb_agg(jsonb_build_array(s #>> '{subject,name}', s -> 'total_score') order by n)
                 from jsonb_array_elements(v_card -> 'subjects') with ordinality e(s, n)),
    'total', v_card #> '{report_context,total_score}', 'average', v_card #> '{report_context,average_score}',
    'position', v_card #> '{report_context,position_in_class}');
end $$;

-- The report section of the parent's overview, without its publication time.
create function pg_temp.overview_report(p_parent uuid, p_ama uuid, p_term uuid) returns jsonb
language sql as $$
  select pg_temp.as_user_value(p_parent, format('select public.velmora_portal_overview(%L, %L, null) -> ''report''',
                                                p_ama, p_term))::jsonb - 'published_at'
$$;

-- The learners the staff's class printing leaves out.
create function pg_temp.skipped_by_printing(p_admin uuid, p_term uuid, p_class uuid, p_ama uuid) returns integer
language sql as $$
  select jsonb_array_length(pg_temp.as_user_value(p_admin, format('select public.velmora_report_batch(%L, %L, %L)',
                                                                  p_term, p_class, jsonb_build_array(p_ama)))::jsonb
                            -> 'skipped')
$$;

select is(pg_temp.card(:'parent', :'ama', :'term'),
          '{"subjects": [["Mathematics", 89], ["Science", 87]], "total": 176, "average": 88, "position": 1}',
          'the published card carries every subject and the figures they make');
select pg_temp.as_user_value(:'parent', format('select public.velmora_portal_report(%L, %L, null)', :'ama', :'term'))
  as published_card \gset

-- The school reopens Mathematics: the staff can no longer print the card, and the portal no
-- longer offers it.
select pg_temp.as_user(:'admin', format('select public.reopen_assessment_period(%L)', :'period')) \g /dev/null
select is(pg_temp.card(:'parent', :'ama', :'term'), '"The school is updating this report card."',
          'with a result reopened the card gives no figures, only the reason');
select is(pg_temp.overview_report(:'parent', :'ama', :'term'),
          '{"ready": false, "conduct": null, "attitude": null, "interest": null, "promoted_to": null,
            "class_teacher_remarks": null, "headteacher_remarks": null}',
          'the overview tells the published card is not ready and gives none of its details');
select is(pg_temp.skipped_by_printing(:'admin', :'term', :'class', :'ama'), 1,
          'by the same rule as the staff''s printing, which leaves the learner out');

-- Approved again: the same card comes back.
select pg_temp.as_user(:'admin', format('select public.approve_assessment_period(%L)', :'period')) \g /dev/null
select is(pg_temp.as_user_value(:'parent', format('select public.velmora_portal_report(%L, %L, null)', :'ama', :'term'))::jsonb,
          :'published_card'::jsonb, 'approved again, the portal gives the card as it was published');
select is(pg_temp.card(:'parent', :'ama', :'term'),
          '{"subjects": [["Mathematics", 89], ["Science", 87]], "total": 176, "average": 88, "position": 1}',
          'with every figure back');
select is(pg_temp.as_user_value(:'parent', format('select public.velmora_portal_report(%L, %L, null)', :'ama', :'term'))::jsonb,
          pg_temp.as_user_value(:'admin', format('select public.velmora_report_batch(%L, %L, %L) #> ''{reports,0}''',
                                                 :'term', :'class', jsonb_build_array(:'ama')))::jsonb,
          'the card the school prints');
select is(pg_temp.overview_report(:'parent', :'ama', :'term'),
          '{"ready": true, "conduct": "Respectful", "attitude": null, "interest": null, "promoted_to": null,
            "class_teacher_remarks": null, "headteacher_remarks": null}',
          'and the overview gives the card''s details again');
select is(pg_temp.skipped_by_printing(:'admin', :'term', :'class', :'ama'), 0, 'as the staff can print it again');

select * from finish();
rollback;
